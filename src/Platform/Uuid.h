// Random (version 4) UUIDs and their upper-case hyphenated text form.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Uuid {
public:
    Uuid() = default; // the nil UUID
    static Uuid random();
    // Accepts the hyphenated 8-4-4-4-12 form in either case.
    static std::optional<Uuid> parse(std::string_view text);

    std::string string() const; // upper-case hyphenated
    bool isNil() const;
    auto operator<=>(const Uuid&) const = default;

private:
    std::array<uint8_t, 16> bytes_ {};
};
