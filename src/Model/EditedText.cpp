#include "Model/EditedText.h"

#include <array>
#include <string_view>

namespace {

// UTF-8 forms of the Unicode white space (the White_Space property) beyond ASCII.
constexpr std::array<std::string_view, 19> wideSpaces { "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001",
    "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u2028",
    "\u2029", "\u202F", "\u205F", "\u3000" };

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The length of the white space at the front (or back) of the view, 0 when there is none.
size_t spaceAt(std::string_view text, bool front)
{
    if (!text.empty() && isAsciiSpace(front ? text.front() : text.back()))
        return 1;
    for (auto space : wideSpaces)
        if (front ? text.starts_with(space) : text.ends_with(space))
            return space.size();
    return 0;
}

}

std::string EditedText::trimmed(const std::string& text)
{
    std::string_view rest = text;
    while (size_t n = spaceAt(rest, true))
        rest.remove_prefix(n);
    while (size_t n = spaceAt(rest, false))
        rest.remove_suffix(n);
    return std::string(rest);
}
