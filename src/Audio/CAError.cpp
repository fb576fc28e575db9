/*
 * Builds the error's description once, at construction: a missing value keeps its message, and a
 * status error appends a fixed failure suffix with the code in decimal and in four-character form.
 */
#include "Audio/CAError.h"

CAError::CAError(Kind kind, int32_t code, std::string text)
    : kind_(kind)
    , code_(code)
    , text_(std::move(text))
{
    if (kind_ == Kind::noValue)
        description_ = text_;
    else
        description_ = text_ + " 失败（OSStatus " + std::to_string(code_) + " " + fourCC(code_) + "）";
}

CAError CAError::status(int32_t code, std::string step)
{
    return CAError(Kind::status, code, std::move(step));
}

CAError CAError::noValue(std::string message)
{
    return CAError(Kind::noValue, 0, std::move(message));
}

std::string CAError::fourCC(int32_t code)
{
    const auto bits = uint32_t(code);
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = uint8_t(bits >> shift);
        // Any unprintable byte blanks the whole result. For example, -1 has the leading byte 0xFF
        // and gives "".
        if (c < 0x20 || c > 0x7E)
            return "";
        s.push_back(char(c));
    }
    return s;
}
