/*
 * printf-style formatting measured and filled in two passes, and joining with separators.
 */
#include "Diagnostics/ProbeText.h"

#include <cstdarg>
#include <cstdio>

namespace ProbeText {

std::string format(const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures, and it works on a copy because the list it consumes cannot be
    // reused for the second pass.
    const int length = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    std::string text;
    // A zero or failing length leaves the text empty.
    if (length > 0) {
        std::vector<char> buffer(size_t(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), pattern, args);
        text.assign(buffer.data(), size_t(length));
    }
    va_end(args);
    return text;
}

std::string join(const std::vector<std::string>& items, const std::string& separator)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            text += separator;
        text += items[i];
    }
    return text;
}

}
