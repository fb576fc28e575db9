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
    // Larger files are not read: a simulated player holds its whole file in memory.
    static constexpr uint64_t maxBytes = uint64_t(64) << 20;

    // Integer PCM (8/16/24/32 bit) and 32-bit float; mono is duplicated, channels past two are dropped.
    // Only a regular file of at most maxBytes is read. Gives nothing when the file is missing, is no
    // regular file, is too large, unreadable or not a WAV file this reader understands; then the
    // problem, when asked for, says which.
    static std::shared_ptr<const WavData> read(const std::string& path, std::string* problem = nullptr);
};
