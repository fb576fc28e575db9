// The error of everything that talks to the hardware layer: a failed call with the name of the
// step, or a missing prerequisite with a whole message.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

class CAError : public std::exception {
public:
    enum class Kind { status, noValue };

    static CAError status(int32_t code, std::string step);
    static CAError noValue(std::string message);

    // The code's four bytes, most significant first, when all are printable ASCII; else "".
    static std::string fourCC(int32_t code);

    Kind kind() const { return kind_; }
    int32_t code() const { return code_; }
    // The step name for a status error, the message for a missing value.
    const std::string& text() const { return text_; }
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const CAError& other) const
    {
        return kind_ == other.kind_ && code_ == other.code_ && text_ == other.text_;
    }

private:
    CAError(Kind kind, int32_t code, std::string text);

    Kind kind_;
    int32_t code_;
    std::string text_;
    std::string description_;
};
