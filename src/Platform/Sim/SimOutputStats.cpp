#include "Platform/Sim/SimOutputStats.h"

#include <cmath>

double SimOutputStats::rms() const
{
    return samples == 0 ? 0.0 : std::sqrt(sumSquares / double(samples));
}

double SimOutputStats::frequency() const
{
    return frames == 0 ? 0.0 : double(zeroCrossings) / 2.0 / (double(frames) / sampleRate);
}

void SimOutputStats::add(const float* data, uint32_t channels, uint32_t count)
{
    float cyclePeak = 0;
    for (uint32_t i = 0; i < count; ++i) {
        float framePeak = 0;
        for (uint32_t c = 0; c < channels; ++c) {
            const float v = data[i * channels + c];
            framePeak = std::max(framePeak, std::fabs(v));
            sumSquares += double(v) * double(v);
        }
        if (framePeak > 1e-4f)
            ++audibleFrames;
        cyclePeak = std::max(cyclePeak, framePeak);
        if (channels > 0) {
            const float v = data[i * channels];
            // A small dead band keeps noise around zero from counting as crossings.
            const float sign = v > 1e-6f ? 1.0f : (v < -1e-6f ? -1.0f : 0.0f);
            if (sign != 0) {
                if (lastSign_ != 0 && sign != lastSign_)
                    ++zeroCrossings;
                lastSign_ = sign;
            }
        }
    }
    samples += uint64_t(count) * channels;
    frames += count;
    peak = std::max(peak, cyclePeak);
    lastCyclePeak = cyclePeak;
}

void SimOutputStats::addSilence(uint32_t channels, uint64_t count)
{
    // Silence leaves the peak, the sum of squares and the last sign of channel 0 as they were.
    samples += count * channels;
    frames += count;
    if (count > 0)
        lastCyclePeak = 0;
}
