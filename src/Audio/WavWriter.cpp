#include "Audio/WavWriter.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace {
void put16(uint8_t* at, uint16_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

void put32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

// Writes all bytes at the offset; false on an error or when the file takes no more.
bool writeAll(int fd, const uint8_t* bytes, size_t size, uint64_t offset)
{
    while (size > 0) {
        const ssize_t done = ::pwrite(fd, bytes, size, off_t(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        size -= size_t(done);
        offset += uint64_t(done);
    }
    return true;
}
}

std::array<uint8_t, WavWriter::headerSize> WavWriter::header(
    uint32_t sampleRate, uint16_t channels, uint32_t dataBytes)
{
    std::array<uint8_t, headerSize> h {};
    const uint16_t frameBytes = uint16_t(channels * 2);
    std::memcpy(&h[0], "RIFF", 4);
    put32(&h[4], 36 + dataBytes);
    std::memcpy(&h[8], "WAVE", 4);
    std::memcpy(&h[12], "fmt ", 4);
    put32(&h[16], 16);
    put16(&h[20], 1); // integer PCM
    put16(&h[22], channels);
    put32(&h[24], sampleRate);
    put32(&h[28], sampleRate * frameBytes);
    put16(&h[32], frameBytes);
    put16(&h[34], 16);
    std::memcpy(&h[36], "data", 4);
    put32(&h[40], dataBytes);
    return h;
}

int16_t WavWriter::pcm16(float sample)
{
    if (!(sample == sample))
        return 0; // NaN
    return int16_t(std::lrint(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

std::unique_ptr<WavWriter> WavWriter::create(const std::filesystem::path& path, uint32_t sampleRate,
    int channels, uint64_t dataLimit, Existing existing)
{
    if (channels < 1 || channels > 0xFFFF / 2)
        throw std::system_error(EINVAL, std::generic_category(), path.string());
    // Refusing is done by the creation itself, so no other writer can slip in between; the
    // exclusive creation also tells whether the file is this call's to remove.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const bool created = fd >= 0;
    if (!created && errno == EEXIST && existing == Existing::replace)
        fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), path.string());
    std::unique_ptr<WavWriter> writer(new WavWriter(fd, sampleRate, channels, dataLimit));
    const auto h = header(sampleRate, uint16_t(channels), 0);
    errno = 0;
    if (!writeAll(fd, h.data(), h.size(), 0)) {
        const int error = errno ? errno : EIO;
        writer.reset();
        if (created)
            ::unlink(path.c_str());
        throw std::system_error(error, std::generic_category(), path.string());
    }
    return writer;
}

WavWriter::WavWriter(int fd, uint32_t sampleRate, int channels, uint64_t dataLimit)
    : fd_(fd)
    , sampleRate_(sampleRate)
    , channels_(channels)
    , frameBytes_(uint64_t(channels) * 2)
    , dataLimit_(std::min(dataLimit, maxDataBytes(channels)) / frameBytes_ * frameBytes_)
{
}

WavWriter::~WavWriter()
{
    close();
}

int64_t WavWriter::write(const int16_t* samples, int64_t frames)
{
    if (fd_ < 0 || !samples || frames <= 0)
        return 0;
    const int64_t room = int64_t((dataLimit_ - dataBytes_) / frameBytes_);
    frames = std::min(frames, room);
    if (frames <= 0)
        return 0;
    // Samples are stored little-endian, which is also the machine's order here.
    static_assert(std::endian::native == std::endian::little);
    const uint64_t bytes = uint64_t(frames) * frameBytes_;
    errno = 0;
    if (!writeAll(fd_, reinterpret_cast<const uint8_t*>(samples), bytes, headerSize + dataBytes_)) {
        error_ = errno ? errno : EIO;
        return 0;
    }
    dataBytes_ += bytes;
    return frames;
}

bool WavWriter::syncHeader()
{
    if (fd_ < 0)
        return false;
    // Both sizes go in one write, from the RIFF size to the end of the data size (the bytes
    // between are the unchanging rest of the header), so a reader or a kill never finds one size
    // updated without the other. The RIFF size leads, so a write cut short after it leaves a RIFF
    // size that covers whatever the data size states. It lies within the file's first bytes and
    // needs no room that the file does not have.
    const auto h = header(sampleRate_, uint16_t(channels_), uint32_t(dataBytes_));
    constexpr size_t riffSizeAt = 4;
    return writeAll(fd_, &h[riffSizeAt], headerSize - riffSizeAt, riffSizeAt);
}

bool WavWriter::close()
{
    if (fd_ < 0)
        return true;
    bool ok = ::ftruncate(fd_, off_t(headerSize + dataBytes_)) == 0;
    ok = syncHeader() && ok;
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    return ok;
}
