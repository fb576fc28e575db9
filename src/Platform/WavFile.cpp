/*
 * Reads at most maxBytes through RegularFile, checks the RIFF/WAVE header, then walks the chunks:
 * it takes the format from "fmt " and stops at "data". Each frame's first one or two channels
 * become floats, stored as interleaved stereo. Every failure goes through refuse, which fills
 * problem only when a pointer was given.
 */
#include "Platform/WavFile.h"

#include <cstring>
#include <string_view>

#include "Platform/RegularFile.h"

namespace {

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// 8-bit samples are unsigned, centred on 128; the others are signed and divided by 2^(bits-1). For
// example, 16-bit 0x8000 gives -32768/32768 = -1.
float sampleAt(const uint8_t* p, uint16_t bits, bool isFloat)
{
    if (isFloat) {
        float f;
        uint32_t raw = le32(p);
        std::memcpy(&f, &raw, 4);
        return f;
    }
    switch (bits) {
    case 8:
        return (float(p[0]) - 128.0f) / 128.0f;
    case 16:
        return float(int16_t(le16(p))) / 32768.0f;
    case 24: {
        // The three bytes go into the top of a 32-bit word and are shifted back with sign
        // extension, so FF FF FF gives -1 and then -1/8388608.
        int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        return float(v) / 8388608.0f;
    }
    default:
        // Only 32-bit integer PCM reaches here, since read accepts no other widths.
        return float(int32_t(le32(p))) / 2147483648.0f;
    }
}

}

std::shared_ptr<const WavData> WavFile::read(const std::string& path, std::string* problem)
{
    const auto refuse = [problem](std::string why) -> std::shared_ptr<const WavData> {
        if (problem)
            *problem = std::move(why);
        return nullptr;
    };
    const RegularFile file = RegularFile::read(path, maxBytes);
    if (!file.ok())
        return refuse(file.problem());
    const std::string_view bytes = file.bytes;
    const auto* start = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() < 12 || std::memcmp(start, "RIFF", 4) != 0 || std::memcmp(start + 8, "WAVE", 4) != 0)
        return refuse("not a WAV file");

    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    // Chunks start after the 12-byte header; each has a 4-byte id and a 4-byte little-endian size.
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint8_t* chunk = start + pos;
        size_t size = le32(chunk + 4);
        size_t available = bytes.size() - pos - 8;
        // A format is taken only when both the declared size and the file hold its 16 bytes; a
        // later "fmt " chunk overrides an earlier one.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && available >= 16) {
            format = le16(chunk + 8);
            channels = le16(chunk + 10);
            rate = le32(chunk + 12);
            bits = le16(chunk + 22);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = std::min(size, available); // a truncated file plays what it has
            break;
        }
        // Chunks are padded to even lengths, so an odd size skips one more byte.
        pos += 8 + size + (size & 1);
    }
    const bool isFloat = format == 3 && bits == 32;
    const bool isPcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    // A "data" chunk before "fmt " ends the walk with format still 0, so such files are refused
    // too.
    if (!data || channels == 0 || rate == 0 || !(isFloat || isPcm))
        return refuse("not a WAV file this reader understands");

    auto wav = std::make_shared<WavData>();
    wav->sampleRate = rate;
    const size_t bytesPerSample = bits / 8;
    const size_t frameBytes = bytesPerSample * channels;
    // A partial trailing frame is dropped, e.g. 16-bit stereo (4-byte frames) with 10 data bytes
    // gives 2 frames.
    const size_t frames = dataSize / frameBytes;
    wav->stereo.resize(frames * 2);
    for (size_t f = 0; f < frames; ++f) {
        const uint8_t* frame = data + f * frameBytes;
        float left = sampleAt(frame, bits, isFloat);
        // Mono is copied to both sides; channels past two are skipped by the frame stride.
        float right = channels > 1 ? sampleAt(frame + bytesPerSample, bits, isFloat) : left;
        wav->stereo[2 * f] = left;
        wav->stereo[2 * f + 1] = right;
    }
    return wav;
}
