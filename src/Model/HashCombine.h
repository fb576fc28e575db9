// Mixes one more hash value into a running hash.
#pragma once

#include <cstddef>

inline void hashCombine(size_t& hash, size_t value)
{
    hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
}
