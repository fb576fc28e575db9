// What a physical output device has played since its statistics were last reset: enough for a
// test to tell what a listener would have heard.
#pragma once

#include <cstdint>

struct SimOutputStats {
    uint64_t frames = 0; // frames played (silent ones included)
    uint64_t audibleFrames = 0; // frames with any sample above 1e-4
    float peak = 0; // largest absolute sample of any channel
    double sumSquares = 0; // over all samples of all channels
    uint64_t samples = 0;
    uint64_t zeroCrossings = 0; // sign changes of channel 0
    float lastCyclePeak = 0; // peak of the most recent cycle
    double sampleRate = 48000;

    double rms() const;
    // Rough frequency of channel 0 from its zero crossings.
    double frequency() const;

    // Adds one cycle of interleaved samples.
    void add(const float* samples, uint32_t channels, uint32_t frames);
    // Adds silent frames, at no cost per frame.
    void addSilence(uint32_t channels, uint64_t frames);

private:
    float lastSign_ = 0;
};
