/*
 * Builds the whole 16-bit stereo WAV in memory, header and then samples, and hands it to a single
 * atomic file write.
 */
#include "Audio/ToneWriter.h"

#include "Audio/WavWriter.h"
#include "Platform/AtomicFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

bool ToneWriter::writeTone(
    const std::filesystem::path& path, double seconds, double sampleRate, double frequency)
{
    // Truncated to whole frames; for example, 4 s at 44100 Hz gives 176400 frames, or 705600 data
    // bytes at 4 bytes per frame.
    const double frameCount = std::trunc(seconds * sampleRate);
    // The header's sizes are 32-bit: refuse what it cannot state instead of writing a broken file.
    if (!(frameCount >= 0) || frameCount * 4 > double(WavWriter::maxDataBytes(2)) || !(sampleRate >= 0)
        || sampleRate >= 4294967296.0 / 4)
        return false;
    const auto frames = size_t(frameCount);
    const uint32_t rate = uint32_t(sampleRate);

    // One allocation holds the entire file, sized to the header plus 4 bytes per frame.
    std::vector<uint8_t> file(WavWriter::headerSize + frames * 4);
    const auto header = WavWriter::header(rate, 2, uint32_t(frames * 4));
    std::memcpy(file.data(), header.data(), header.size());

    constexpr double twoPi = 6.283185307179586;
    uint8_t* out = file.data() + WavWriter::headerSize;
    for (size_t i = 0; i < frames; ++i) {
        const double v = std::clamp(std::sin(frequency * twoPi * (double(i) / sampleRate)) * 0.35, -1.0, 1.0);
        // The value is stored low byte first, with the same value written to both channels.
        const auto sample = uint16_t(int16_t(v * 32767.0)); // truncates toward zero
        for (int channel = 0; channel < 2; ++channel) {
            *out++ = uint8_t(sample);
            *out++ = uint8_t(sample >> 8);
        }
    }
    return AtomicFile::write(path, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
}
