// How values, lists and maps are written inside log lines.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace LogFormat {
// Shortest text that reads back as the same value, always with a fraction or exponent: 1.0, 0.75.
std::string decimal(double value);
std::string decimal(float value);
// ["a", "b"]; [] when empty.
std::string list(const std::vector<std::string>& items);
// ["key": value, ...] in the given order; [:] when empty.
std::string map(const std::vector<std::pair<std::string, std::string>>& entries);
}
