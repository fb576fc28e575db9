// One connection into a side of a channel pair: a source key and the source's channel.
#pragma once

#include "Model/HashCombine.h"

#include <cstdint>
#include <functional>
#include <string>

struct ChannelLink {
    std::string key;
    int64_t channel = 0; // 0 the source's left channel, 1 its right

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
