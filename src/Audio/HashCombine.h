// Combines the hashes of several values into one (for value records used as hash keys).
#pragma once

#include <cstddef>
#include <functional>

template <typename... Values> size_t hashCombine(const Values&... values)
{
    size_t seed = 0;
    ((seed ^= std::hash<Values> {}(values) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)), ...);
    return seed;
}
