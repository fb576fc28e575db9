// Four floats in one register, so that four frames are processed at once. Each operation gives,
// lane by lane, exactly what the scalar expression named above it gives.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

using Lanes = float __attribute__((vector_size(16)));
using LaneBits = int32_t __attribute__((vector_size(16)));

inline Lanes lanes(float v)
{
    return Lanes { v, v, v, v };
}

inline Lanes loadLanes(const float* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void storeLanes(float* p, Lanes v)
{
    std::memcpy(p, &v, sizeof v);
}

// std::max(a, b)
inline Lanes maxLanes(Lanes a, Lanes b)
{
    return a < b ? b : a;
}

// std::min(a, b)
inline Lanes minLanes(Lanes a, Lanes b)
{
    return b < a ? b : a;
}

// std::fabs(a)
inline Lanes absLanes(Lanes a)
{
    return Lanes(LaneBits(a) & 0x7fffffff);
}

// The largest of the four (NaN-free lanes).
inline float largest(Lanes v)
{
    return std::max(std::max(v[0], v[1]), std::max(v[2], v[3]));
}
