// One stereo channel pair of a virtual device; pair k carries the device's channels 2k and 2k+1.
#pragma once

#include "Model/ChannelLink.h"
#include "Platform/Uuid.h"

#include <string>
#include <vector>

struct ChannelPair {
    Uuid id = Uuid::random();
    std::vector<ChannelLink> linksL; // feeding the left channel
    std::vector<ChannelLink> linksR; // feeding the right channel

    // A new pair where each key feeds left from its channel 0 and right from its channel 1.
    static ChannelPair fromSourceKeys(const std::vector<std::string>& keys);

    // Keys of linksL, then linksR, each once, first occurrence kept.
    std::vector<std::string> sourceKeys() const;

    bool operator==(const ChannelPair&) const = default;
};
