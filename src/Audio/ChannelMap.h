// Where a channel sits in a device callback's buffer lists, and the list of such places that a
// monitor reads from (the tap's channels) or writes to (the output device's first channels).
#pragma once

#include <vector>

#include "Platform/HardwareLayer.h"

struct ChannelAddress {
    int stream = 0; // index into the buffer list
    int channel = 0; // channel within that stream
    int stride = 0; // channel count of that stream (samples per frame)
    bool operator==(const ChannelAddress&) const = default;
};

using ChannelMap = std::vector<ChannelAddress>;

// Walks the streams in order and their channels in order, numbering channels from 0 across all
// streams; keeps every channel numbered `skip` or above until the map holds `limit` entries.
ChannelMap buildChannelMap(const std::vector<int>& streamChannelCounts, int skip, int limit);

// Channel counts of an object's streams in one scope, from each stream's virtual format. A missing
// or unreadable list is empty; a stream whose format cannot be read counts as stereo.
std::vector<int> streamChannelCounts(ObjectID object, FourCharCode scope);

// output[to] = gain × input[from], frame by frame over the frames both buffers hold. Returns the
// largest absolute value written; 0 (and nothing written) when either side is missing.
float copyScaledChannel(const AudioBufferList* input, ChannelAddress from, AudioBufferList* output,
    ChannelAddress to, float gain);
