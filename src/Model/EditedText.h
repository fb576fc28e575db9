// Cleaning up text the user typed.
#pragma once

#include <string>

namespace EditedText {

// The text without white space and line breaks at either end: the whole Unicode White_Space set
// (no-break, ideographic, medium mathematical space, ...).
std::string trimmed(const std::string& text);

}
