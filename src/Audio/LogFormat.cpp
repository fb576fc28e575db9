#include "Audio/LogFormat.h"

#include <charconv>
#include <cmath>

namespace {
template <typename T> std::string shortest(T value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buf[64];
    const T magnitude = std::fabs(value);
    const bool plain = magnitude == 0 || (magnitude >= T(1e-4) && magnitude < T(1LL << 53));
    const auto result = plain ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
                              : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string text(buf, result.ptr);
    if (plain && text.find('.') == std::string::npos)
        text += ".0";
    return text;
}
}

std::string LogFormat::decimal(double value)
{
    return shortest(value);
}

std::string LogFormat::decimal(float value)
{
    return shortest(value);
}

std::string LogFormat::list(const std::vector<std::string>& items)
{
    std::string text = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += "\"" + items[i] + "\"";
    }
    return text + "]";
}

std::string LogFormat::map(const std::vector<std::pair<std::string, std::string>>& entries)
{
    if (entries.empty())
        return "[:]";
    std::string text = "[";
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += "\"" + entries[i].first + "\": " + entries[i].second;
    }
    return text + "]";
}
