/*
 * Escapes text with a backslash before the characters special to a bash double-quoted string or an
 * AppleScript literal, wraps shell words in single quotes, and parses each form back. The unquote
 * functions return nothing on malformed input, and unquoteShellWord accepts only text that forms
 * one word.
 */
#include "Platform/ScriptQuoting.h"

namespace {

bool isPlainShellCharacter(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("@%+=:,./_-").find(c) != std::string_view::npos;
}

// Puts a backslash before each character found in special; e.g. bashDoubleQuoted of a$b gives
// a\$b.
std::string escaped(std::string_view text, std::string_view special)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (special.find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

}

namespace ScriptQuoting {

bool hasControlCharacter(std::string_view text)
{
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return true;
    }
    return false;
}

std::string bashDoubleQuoted(std::string_view text)
{
    return escaped(text, "\\\"$`");
}

// Only a backslash before backslash, double quote, dollar, backquote or newline is removed, and a
// backslash-newline pair vanishes entirely; any other backslash stays, so \x reads back as \x.
std::string unquoteBashDoubleQuoted(std::string_view inner)
{
    std::string out;
    for (size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '\\' && i + 1 < inner.size()
            && std::string_view("\\\"$`\n").find(inner[i + 1]) != std::string_view::npos) {
            ++i;
            if (inner[i] == '\n')
                continue;
        }
        out += inner[i];
    }
    return out;
}

std::string shellWord(std::string_view text)
{
    // Empty text is not plain and becomes '' so that it still counts as one word.
    bool plain = !text.empty();
    for (char c : text)
        plain = plain && isPlainShellCharacter(c);
    if (plain)
        return std::string(text);
    std::string out = "'";
    for (char c : text) {
        // Each quote closes the quoting, adds an escaped quote and reopens it: it's becomes
        // 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::optional<std::string> unquoteShellWord(std::string_view word)
{
    std::string out;
    size_t i = 0;
    while (i < word.size()) {
        const char c = word[i];
        if (c == '\'') {
            const size_t end = word.find('\'', i + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            out.append(word.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == '"') {
            size_t end = i + 1;
            // A backslash skips the next character, so \" does not close the string; a trailing
            // backslash steps past the end and the check below rejects the word.
            while (end < word.size() && word[end] != '"')
                end += word[end] == '\\' ? 2 : 1;
            if (end >= word.size())
                return std::nullopt;
            out += unquoteBashDoubleQuoted(word.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == '\\') {
            if (i + 1 >= word.size())
                return std::nullopt;
            out += word[i + 1];
            i += 2;
        } else if (c == ' ' || c == '\t' || c == '\n'
            || std::string_view(";&|<>()$`").find(c) != std::string_view::npos) {
            // Unquoted whitespace or a shell metacharacter would split the word or start other
            // syntax, so such input is refused.
            return std::nullopt;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::string appleScriptString(std::string_view text)
{
    return escaped(text, "\\\"");
}

std::optional<std::string> unquoteAppleScriptString(std::string_view inner)
{
    std::string out;
    for (size_t i = 0; i < inner.size(); ++i) {
        // An unescaped double quote would end the literal early, so it is refused.
        if (inner[i] == '"')
            return std::nullopt;
        if (inner[i] == '\\') {
            if (i + 1 >= inner.size() || (inner[i + 1] != '\\' && inner[i + 1] != '"'))
                return std::nullopt;
            ++i;
        }
        out += inner[i];
    }
    return out;
}

}
