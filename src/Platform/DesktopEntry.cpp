/*
 * Builds desktop-entry values through two layers of escaping: each Exec argument is quoted, then
 * the joined line is escaped as a string value. It also reads back the key-value pairs of the main
 * group, line by line. Reading does no unescaping, so a value comes back in its escaped form.
 */
#include "Platform/DesktopEntry.h"

#include <sstream>

namespace {

std::string quoted(const std::string& argument)
{
    std::string out = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    return out + "\"";
}

// Cuts leading spaces and tabs, and trailing spaces, tabs and carriage returns, so CRLF lines read
// like LF ones. A line of blanks gives the empty string.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}

std::string DesktopEntry::escapeString(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The quoted arguments are joined with single spaces, and then the whole line is string-escaped,
// so each backslash added by quoted is doubled again. Example: the argument a\b gives "a\\b", then
// "a\\\\b".
std::string DesktopEntry::execValue(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const auto& argument : arguments)
        line += (line.empty() ? "" : " ") + quoted(argument);
    return escapeString(line);
}

std::map<std::string, std::string> DesktopEntry::mainGroup(const std::string& fileText)
{
    std::map<std::string, std::string> keys;
    std::istringstream lines(fileText);
    std::string line;
    bool inMain = false;
    // Lines without = are skipped, as are keys before any header or in other groups. Key and value
    // are split at the first =, so a value may itself contain =.
    while (std::getline(lines, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // Only the exact header counts. A repeated [Desktop Entry] group adds to the same map,
            // and its keys overwrite earlier ones.
            inMain = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (inMain && equals != std::string::npos)
            keys[trimmed(line.substr(0, equals))] = trimmed(line.substr(equals + 1));
    }
    return keys;
}
