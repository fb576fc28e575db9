// Small text helpers shared by the diagnostics' log lines.
#pragma once

#include <string>
#include <vector>

namespace ProbeText {

// printf-style formatting into a string (the C locale's decimal point).
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// The items with the separator between them.
std::string join(const std::vector<std::string>& items, const std::string& separator);

}
