// How lists look inside log lines: ["a", "b"].
#pragma once

#include <string>
#include <vector>

namespace LogText {

std::string list(const std::vector<std::string>& items);

}
