// Small pieces shared by the self-test's experiments and the reconnect probe: the steering
// variables and the whole-system engine input.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Audio/EngineRecords.h"

namespace Diagnostics {

// Whether the variable is set to exactly this text.
bool environmentIs(const char* name, const std::string& value);
// The variable's text as a decimal number; nothing when it is unset or not a number as a whole.
std::optional<double> environmentNumber(const char* name);

// The whole-system source under the given key, and (when asked) one pair of a fresh id with the
// source's left channel on its left side and its right channel on its right side.
struct EngineInput {
    std::vector<PairSpec> pairs;
    std::vector<SourceSpec> sources;
};
EngineInput wholeSystemInput(const std::string& key, bool withPair);

}
