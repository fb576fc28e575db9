// One connection into a side of a channel pair: a source key and the source's channel.
#pragma once

#include "Model/HashCombine.h"

#include <cstdint>
#include <functional>
#include <string>

struct ChannelLink {
    std::string key;
    int64_t channel = 0; // 0 the source's left channel, 1 its right

    // The source channel a stored value means: a hand-written file may hold any number.
    int side() const { return channel > 0 ? 1 : 0; }

    bool operator==(const ChannelLink&) const = default;
};

template <> struct std::hash<ChannelLink> {
    size_t operator()(const ChannelLink& link) const noexcept
    {
        size_t h = std::hash<std::string> {}(link.key);
        hashCombine(h, std::hash<int64_t> {}(link.channel));
        return h;
    }
};
