// Quoting text for the scripts the driver installation hands to the shell and to AppleScript, and
// reading it back (the simulated privileged runner reads the scripts it is given). Text holding a
// control character cannot be quoted safely for every layer and is refused by the callers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ScriptQuoting {

// Whether the text holds a line break or another control character (below 0x20, or 0x7f).
bool hasControlCharacter(std::string_view text);

// The text to put between the double quotes of a bash string: backslash, double quote, dollar and
// backquote get a backslash.
std::string bashDoubleQuoted(std::string_view text);
// The inverse of bashDoubleQuoted.
std::string unquoteBashDoubleQuoted(std::string_view inner);

// One shell word: the text itself when it holds only letters, digits and "@%+=:,./_-", else the
// text in single quotes (a single quote inside becomes '\'').
std::string shellWord(std::string_view text);
// Reads one shell word (plain, single-quoted, double-quoted or with backslashes); nothing when it
// is malformed or more than one word.
std::optional<std::string> unquoteShellWord(std::string_view word);

// The text to put between the double quotes of an AppleScript string literal: backslash and double
// quote get a backslash.
std::string appleScriptString(std::string_view text);
// The inverse of appleScriptString; nothing when a backslash is followed by another character.
std::optional<std::string> unquoteAppleScriptString(std::string_view inner);

}
