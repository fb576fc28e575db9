// Writing and reading the key files of the desktop-entry format (autostart entries).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace DesktopEntry {

// The value of an Exec key that runs exactly these arguments: each one quoted, with the quoting
// escapes, literal "%" doubled (it starts field codes), and the escapes of string values on top.
std::string execValue(const std::vector<std::string>& arguments);

// The value of a string key: backslash, line feed, carriage return and tab escaped.
std::string escapeString(const std::string& text);

// The keys of the "[Desktop Entry]" group as written (values not unescaped); later keys win.
std::map<std::string, std::string> mainGroup(const std::string& fileText);

}
