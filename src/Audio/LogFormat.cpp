/*
 * Turns numbers, string lists and key-value lists into log text, and escapes text for log lines.
 * escaped copies or escapes ASCII bytes itself; for other bytes sequenceLength checks for a
 * well-formed UTF-8 sequence, codePoint decodes it to spot C1 controls and U+2028/U+2029, and a
 * byte starting no valid sequence becomes one \x escape.
 */
#include "Audio/LogFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {
// The length of the valid UTF-8 sequence that starts at `at`, or 0 when none does (a stray
// continuation byte, an overlong form, a surrogate, past U+10FFFF, or cut short).
size_t sequenceLength(std::string_view text, size_t at)
{
    // Bytes past the end read as 0, which fails every range check, so a cut-short sequence gives
    // 0.
    const auto byte = [&](size_t i) { return at + i < text.size() ? uint8_t(text[at + i]) : uint8_t(0); };
    const uint8_t lead = byte(0);
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 a second byte below A0 would be overlong; after ED one above 9F would encode a
        // surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0 below 90 is overlong; after F4 above 8F passes U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

// The character a valid UTF-8 sequence stands for.
char32_t codePoint(std::string_view sequence)
{
    const auto lead = uint8_t(sequence[0]);
    // The lead keeps its low 7 - size bits: for C3 A9 the mask is 1F, giving 03, then (03 << 6) |
    // 29 = E9.
    char32_t value = sequence.size() == 1 ? lead : lead & (0x7F >> sequence.size());
    for (size_t i = 1; i < sequence.size(); ++i)
        value = (value << 6) | (uint8_t(sequence[i]) & 0x3F);
    return value;
}

std::string hexEscape(const char* format, unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

template <typename T> std::string shortest(T value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buf[64];
    const T magnitude = std::fabs(value);
    // to_chars without a precision writes the shortest round-trip text; fixed form covers 0 and
    // magnitudes from 1e-4 up to 2^53, so 1 gives "1", completed to 1.0, and 1e-5 stays
    // scientific.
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

std::string LogFormat::escaped(std::string_view text, LineFeeds lineFeeds)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto lead = uint8_t(text[at]);
        if (lead < 0x80) {
            // C0 controls and DEL; a line feed passes only with LineFeeds::keep.
            const bool control = lead < 0x20 || lead == 0x7F;
            if (lead == '\\')
                out += "\\\\"; // so that text which looks like an escape is never read as one
            else if (control && !(lead == '\n' && lineFeeds == LineFeeds::keep))
                out += hexEscape("\\u%04x", lead);
            else
                out += char(lead);
            ++at;
            continue;
        }
        const size_t length = sequenceLength(text, at);
        if (length == 0) {
            // Only one byte is consumed, so following bytes are retried: E2 41 gives \xe2 then A.
            out += hexEscape("\\x%02x", lead);
            ++at;
            continue;
        }
        // The C1 controls, and the line and paragraph separators many viewers break lines at.
        const char32_t character = codePoint(text.substr(at, length));
        if ((character >= 0x80 && character <= 0x9F) || character == 0x2028 || character == 0x2029)
            out += hexEscape("\\u%04x", unsigned(character));
        else
            out.append(text.substr(at, length));
        at += length;
    }
    return out;
}
