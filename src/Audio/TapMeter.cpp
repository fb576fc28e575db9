/*
 * Measures up to eight input buffers without allocating: RMS and peak of the first two interleaved
 * float channels of each buffer that has data, stored as a left/right pair in fixed arrays.
 */
#include "Audio/TapMeter.h"

#include <algorithm>
#include <cmath>

TapMeterReading measureTapInputs(const AudioBufferList* input)
{
    TapMeterReading reading;
    // A null list gives an empty reading with count 0.
    if (!input)
        return reading;
    const uint32_t buffers = std::min<uint32_t>(input->numberBuffers, TapMeterReading::maxBuffers);
    for (uint32_t b = 0; b < buffers; ++b) {
        const AudioBuffer& buffer = input->buffers[b];
        // Buffers without data add no entries, so the pairs stay packed.
        if (!buffer.data)
            continue;
        const uint32_t channels = buffer.numberChannels;
        const uint32_t stride = std::max<uint32_t>(channels, 1);
        // Assumes 4-byte samples; for example, 4096 bytes over 2 channels gives 512 frames.
        const uint32_t frames = (buffer.dataByteSize / 4) / stride;
        double sumLeft = 0, sumRight = 0;
        float peakLeft = 0, peakRight = 0;
        for (uint32_t i = 0; i < frames; ++i) {
            const float left = buffer.data[size_t(i) * stride];
            sumLeft += double(left) * left;
            peakLeft = std::max(peakLeft, std::fabs(left));
            // A mono buffer leaves the right level and peak at 0.
            if (channels > 1) {
                const float right = buffer.data[size_t(i) * stride + 1];
                sumRight += double(right) * right;
                peakRight = std::max(peakRight, std::fabs(right));
            }
        }
        const size_t at = reading.count;
        reading.levels[at] = frames ? float(std::sqrt(sumLeft / frames)) : 0.f;
        reading.levels[at + 1] = frames ? float(std::sqrt(sumRight / frames)) : 0.f;
        reading.peaks[at] = peakLeft;
        reading.peaks[at + 1] = peakRight;
        reading.count += 2;
        reading.frames = std::max(reading.frames, int(frames));
    }
    return reading;
}
