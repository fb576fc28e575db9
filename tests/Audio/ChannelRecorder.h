// Test helpers that listen to a device the way another program would: a callback that keeps every
// input channel it receives, and the strength of one tone in what was kept.
#pragma once

#include <vector>

#include "Platform/HardwareLayer.h"

class ChannelRecorder {
public:
    // Registers and starts a callback on the device; it records from the next cycle on.
    explicit ChannelRecorder(ObjectID device);
    ~ChannelRecorder();
    ChannelRecorder(const ChannelRecorder&) = delete;
    ChannelRecorder& operator=(const ChannelRecorder&) = delete;

    // Channels numbered across all input streams, in stream order. Stepped mode only: read between steps.
    const std::vector<std::vector<float>>& channels() const { return channels_; }
    void clear() { channels_.clear(); }

private:
    ObjectID device_;
    IOProcID proc_ = 0;
    std::vector<std::vector<float>> channels_;
};

// Amplitude of the sine component at `frequency` (single-bin DFT).
double measuredAmplitude(const std::vector<float>& samples, double frequency, double sampleRate = 48000);
