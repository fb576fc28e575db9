// Stereo 48 kHz WAV files for simulated processes and inputs to play, one frame at a time.
#pragma once

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "Audio/WavWriter.h"

// Writes `frames` frames whose frame n holds frame(n) as (left, right); returns the path.
inline std::filesystem::path writeStereoWav(
    const std::filesystem::path& path, int frames, const std::function<std::pair<float, float>(int)>& frame)
{
    std::vector<int16_t> samples;
    samples.reserve(size_t(frames) * 2);
    for (int n = 0; n < frames; ++n) {
        const auto [left, right] = frame(n);
        samples.push_back(WavWriter::pcm16(left));
        samples.push_back(WavWriter::pcm16(right));
    }
    if (auto writer = WavWriter::create(path, 48000, 2)) {
        writer->write(samples.data(), frames);
        writer->close();
    }
    return path;
}
