// The tests' own reading of a 16-bit PCM WAV file, independent of the code that writes it.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// Fields hold the RIFF size and the fmt and data chunk values as read, unchecked apart from the
// tests in readWav.
struct WavContents {
    std::vector<uint8_t> bytes; // the whole file
    uint32_t riffSize = 0;
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint32_t dataSize = 0;
    std::vector<int16_t> samples; // interleaved

    // Zero channels gives zero frames rather than a division by zero.
    size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// Reads size bytes little-endian from offset at, starting at the highest byte: bytes 0x80 0xBB
// 0x00 0x00 give 48000.
inline uint32_t wavLe(const std::vector<uint8_t>& b, size_t at, int size)
{
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | b[at + size_t(i)];
    return v;
}

// Parses the RIFF chunks; nothing when the file is not a consistent WAVE file.
inline std::optional<WavContents> readWav(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    WavContents wav;
    wav.bytes.assign(std::istreambuf_iterator<char>(in), {});
    const auto& b = wav.bytes;
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(&b[8], "WAVE", 4) != 0)
        return std::nullopt;
    wav.riffSize = wavLe(b, 4, 4);
    // The RIFF size must be exactly the file size less 8, so extra or missing bytes make the file
    // fail.
    if (wav.riffSize + 8ull != b.size())
        return std::nullopt;
    bool haveFormat = false, haveData = false;
    // Each chunk starts with a 4-byte id and a 4-byte size.
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id(reinterpret_cast<const char*>(&b[at]), 4);
        const uint32_t size = wavLe(b, at + 4, 4);
        // A chunk that runs past the end of the file fails the whole read.
        if (at + 8 + uint64_t(size) > b.size())
            return std::nullopt;
        if (id == "fmt " && size >= 16) {
            wav.formatTag = uint16_t(wavLe(b, at + 8, 2));
            wav.channels = uint16_t(wavLe(b, at + 10, 2));
            wav.sampleRate = wavLe(b, at + 12, 4);
            wav.byteRate = wavLe(b, at + 16, 4);
            wav.blockAlign = uint16_t(wavLe(b, at + 20, 2));
            wav.bitsPerSample = uint16_t(wavLe(b, at + 22, 2));
            haveFormat = true;
        } else if (id == "data") {
            wav.dataSize = size;
            // A trailing odd byte is not read as a sample.
            for (size_t i = 0; i + 1 < size; i += 2)
                wav.samples.push_back(int16_t(wavLe(b, at + 8 + i, 2)));
            haveData = true;
        }
        // Odd-sized chunks carry one pad byte before the next.
        at += 8 + size + (size & 1);
    }
    // The data size must be a whole number of frames.
    if (!haveFormat || !haveData || wav.blockAlign == 0 || wav.dataSize % wav.blockAlign != 0)
        return std::nullopt;
    return wav;
}
