// Name order of device lists: case-insensitive, digit runs compared by their numeric value
// ("Speaker 2" before "Speaker 10").
#pragma once

#include <string_view>

// Negative, zero or positive as a sorts before, with or after b.
int naturalCompare(std::string_view a, std::string_view b);

inline bool naturalLess(std::string_view a, std::string_view b)
{
    return naturalCompare(a, b) < 0;
}
