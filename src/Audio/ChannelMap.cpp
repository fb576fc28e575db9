/*
 * Turns stream channel counts into channel addresses and copies one interleaved float channel
 * between callback buffer lists. The map and the counts come from the hardware before the callback
 * runs, and copyScaledChannel uses them inside it.
 */
#include "Audio/ChannelMap.h"

#include <algorithm>
#include <cmath>

#include "Audio/CA.h"

ChannelMap buildChannelMap(const std::vector<int>& streamChannelCounts, int skip, int limit)
{
    ChannelMap map;
    int number = 0;
    for (size_t stream = 0; stream < streamChannelCounts.size(); ++stream) {
        const int channels = streamChannelCounts[stream];
        for (int channel = 0; channel < channels; ++channel, ++number) {
            // For example, counts {2, 2} with skip 1 and limit 2 keep channel numbers 1 and 2:
            // stream 0 channel 1, and stream 1 channel 0.
            if (number >= skip && int(map.size()) < limit)
                map.push_back({ int(stream), channel, channels });
        }
    }
    return map;
}

std::vector<int> streamChannelCounts(ObjectID object, FourCharCode scope)
{
    std::vector<int> counts;
    for (ObjectID stream : CA::readObjectList(object, { fourCC("stm#"), scope, 0 })) {
        const auto format = CA::streamFormat(stream);
        // A stream without a readable format counts as stereo.
        counts.push_back(format ? int(format->channelsPerFrame) : 2);
    }
    return counts;
}

static const AudioBuffer* bufferAt(const AudioBufferList* list, int stream)
{
    // Gives null for an out-of-range index or a buffer with no data.
    if (!list || stream < 0 || uint32_t(stream) >= list->numberBuffers)
        return nullptr;
    const AudioBuffer& buffer = list->buffers[stream];
    return buffer.data ? &buffer : nullptr;
}

float copyScaledChannel(
    const AudioBufferList* input, ChannelAddress from, AudioBufferList* output, ChannelAddress to, float gain)
{
    const AudioBuffer* source = bufferAt(input, from.stream);
    const AudioBuffer* target = bufferAt(output, to.stream);
    if (!source || !target || from.stride <= 0 || to.stride <= 0)
        return 0;
    // Samples are 4-byte floats, interleaved at each side's stride. For example, a 512-byte target
    // at stride 2 and a 1024-byte source at stride 4 both hold 64 frames.
    const size_t frames = std::min(size_t(target->dataByteSize / 4 / uint32_t(to.stride)),
        size_t(source->dataByteSize / 4 / uint32_t(from.stride)));
    float peak = 0;
    for (size_t i = 0; i < frames; ++i) {
        const float sample = gain * source->data[size_t(from.channel) + size_t(from.stride) * i];
        target->data[size_t(to.channel) + size_t(to.stride) * i] = sample;
        peak = std::max(peak, std::fabs(sample));
    }
    return peak;
}
