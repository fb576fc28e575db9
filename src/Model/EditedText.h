// Cleaning up text the user typed.
#pragma once

#include <string>

namespace EditedText {

// The text without white space and line breaks at either end, Unicode spaces (no-break,
// ideographic, ...) included.
std::string trimmed(const std::string& text);

}
