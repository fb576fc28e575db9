// Levels of the tap aggregate's input buffers: the measuring half of the tap engine's callback,
// kept free of any device so that it can run on the real-time thread without allocating.
#pragma once

#include <array>
#include <cstddef>

#include "Platform/HardwareLayer.h"

struct TapMeterReading {
    static constexpr size_t maxBuffers = 8;
    // Entries 2i and 2i+1 describe the i-th input buffer that has data (left, right).
    std::array<float, 2 * maxBuffers> levels {};
    std::array<float, 2 * maxBuffers> peaks {};
    size_t count = 0;
    int frames = 0; // the largest frame count among the measured buffers
};

// RMS and peak of the left and right channel of each of the first eight input buffers.
TapMeterReading measureTapInputs(const AudioBufferList* input);
