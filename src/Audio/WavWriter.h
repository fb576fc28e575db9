// A 16-bit PCM RIFF/WAVE file: a fixed 44-byte header followed by interleaved little-endian
// samples. Every write lands right after the last whole frame, so a failed or short write never
// shifts later frames, and the data never grows past what the header's 32-bit sizes can state.
// The header's sizes are final once closed; syncHeader() brings them up to date before that.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>

class WavWriter {
public:
    static constexpr size_t headerSize = 44;

    // What creating a file does to a file already at that path.
    enum class Existing { replace, refuse };

    // Largest data size (whole frames) whose RIFF size, data size + 36, still fits 32 bits.
    static constexpr uint64_t maxDataBytes(int channels)
    {
        const uint64_t frameBytes = uint64_t(channels) * 2;
        return (uint64_t(UINT32_MAX) - 36) / frameBytes * frameBytes;
    }

    static std::array<uint8_t, headerSize> header(uint32_t sampleRate, uint16_t channels, uint32_t dataBytes);
    // Clamped to [-1, 1], scaled by 32,767 and rounded to the nearest integer.
    static int16_t pcm16(float sample);

    // Creates (or truncates) the file and writes an empty header; throws std::system_error, with
    // std::errc::file_exists when `existing` refuses a file already there. A file this call
    // created is removed again when its header cannot be written (a full disk), so no file that
    // is not a WAV is left; an existing file it truncated stays.
    // dataLimit lowers the size limit (tests); it is rounded down to whole frames.
    static std::unique_ptr<WavWriter> create(const std::filesystem::path& path, uint32_t sampleRate,
        int channels, uint64_t dataLimit = UINT64_MAX, Existing existing = Existing::replace);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Appends whole frames; returns how many were written: all of them, fewer when the size
    // limit is reached, or 0 when the write failed (those frames are dropped; error() says why).
    int64_t write(const int16_t* samples, int64_t frames);
    // The errno of the last failed write; 0 when none failed.
    int error() const { return error_; }
    // States the frames written so far in the header, so that a file whose writer never closes it
    // (the process was killed) plays them. The two sizes are rewritten in place, together in one
    // write; false when that failed, which loses no frame and leaves error() alone.
    bool syncHeader();
    // Writes the final header and drops anything past the last whole frame; false on failure.
    bool close();

    int64_t framesWritten() const { return int64_t(dataBytes_ / frameBytes_); }
    bool full() const { return dataBytes_ >= dataLimit_; }

private:
    WavWriter(int fd, uint32_t sampleRate, int channels, uint64_t dataLimit);

    int fd_;
    uint32_t sampleRate_;
    int channels_;
    uint64_t frameBytes_;
    uint64_t dataLimit_;
    uint64_t dataBytes_ = 0;
    int error_ = 0;
};
