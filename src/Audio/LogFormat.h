// How values, lists and maps are written inside log lines, and how a line's text is made safe to
// show in a terminal.
#pragma once

#include <string>
#include <string_view>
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

enum class LineFeeds { escape, keep };
// The text as a log file holds it, safe to read in a terminal: control characters (C0, DEL and
// C1) and the line and paragraph separators (U+2028, U+2029) become \u escapes ("\u001b"), bytes
// that are no part of valid UTF-8 become \x escapes ("\xff"), and a backslash is doubled, so
// the text "\u001b" reads "\\u001b"; every other character, Chinese included, stays as it is.
// Line feeds are kept only where the log's own lines carry them.
std::string escaped(std::string_view text, LineFeeds lineFeeds = LineFeeds::escape);
}
