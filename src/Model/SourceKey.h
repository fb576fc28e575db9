// Source keys: the text that names a source everywhere.
#pragma once

#include <string>
#include <vector>

namespace SourceKey {

// The whole-system mix.
inline const std::string systemGlobal = "__system_global__";

// Appends key unless the list holds it already (keeps first occurrences in order).
inline void appendUnique(std::vector<std::string>& keys, const std::string& key)
{
    for (const auto& existing : keys)
        if (existing == key)
            return;
    keys.push_back(key);
}

}
