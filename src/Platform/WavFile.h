// Reads a WAV file into interleaved stereo float samples (what a simulated player plays).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct WavData {
    double sampleRate = 0;
    std::vector<float> stereo; // interleaved L/R
    uint64_t frames() const { return stereo.size() / 2; }
};

class WavFile {
public:
    // Integer PCM (8/16/24/32 bit) and 32-bit float; mono is duplicated, channels past two are dropped.
    // Gives nothing when the file is missing, unreadable or not a WAV file this reader understands.
    static std::shared_ptr<const WavData> read(const std::string& path);
};
