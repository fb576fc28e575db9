/*
 * Positions are absolute 64-bit frame counts, and a frame's slot is its count modulo the capacity.
 * write advances writeFrame_ and consume advances readFrame_, while read copies the newest frames
 * and moves neither. Each of the three takes lock_ for its whole copy.
 */
#include "Audio/SampleRing.h"

#include <algorithm>
#include <cstring>

// Channels and capacity are at least 1, so the modulo never divides by zero.
SampleRing::SampleRing(int channels, int capacityFrames)
    : buf_(size_t(std::max(channels, 1)) * size_t(std::max(capacityFrames, 1)), 0.0f)
    , channels_(std::max(channels, 1))
    , capacity_(std::max(capacityFrames, 1))
{
}

void SampleRing::write(const float* samples, int frames)
{
    if (frames <= 0 || !samples)
        return;
    std::lock_guard guard(lock_);
    // Frames that would be overwritten by the same write are skipped outright.
    if (frames > capacity_) {
        // With capacity 100, a 150-frame write skips its first 50 frames and advances writeFrame_
        // by 50, then stores the last 100.
        const int skipped = frames - capacity_;
        samples += size_t(skipped) * channels_;
        writeFrame_ += skipped;
        frames = capacity_;
    }
    while (frames > 0) {
        const int position = int(writeFrame_ % capacity_);
        // A write crossing the end is split: position 90 with 20 frames stores 10 at the end and
        // 10 at the start.
        const int run = std::min(frames, capacity_ - position);
        std::memcpy(&buf_[size_t(position) * channels_], samples, size_t(run) * channels_ * sizeof(float));
        samples += size_t(run) * channels_;
        writeFrame_ += run;
        frames -= run;
    }
}

int SampleRing::consume(float* destination, int maxFrames)
{
    if (maxFrames <= 0 || !destination)
        return 0;
    std::lock_guard guard(lock_);
    const int64_t available = writeFrame_ - readFrame_;
    // Returns 0 when nothing is unconsumed.
    if (available <= 0)
        return 0;
    const int frames = int(std::min<int64_t>(available, maxFrames));
    copyOut(readFrame_, frames, destination);
    readFrame_ += frames;
    return frames;
}

int SampleRing::read(float* destination, int frames)
{
    if (frames <= 0 || !destination)
        return 0;
    std::lock_guard guard(lock_);
    // Before that many frames have ever been written, start is negative and the caller gets zeros.
    const int64_t start = writeFrame_ - frames;
    if (start < 0) {
        std::memset(destination, 0, size_t(frames) * channels_ * sizeof(float));
        return 0;
    }
    copyOut(start, frames, destination);
    return frames;
}

void SampleRing::copyOut(int64_t from, int frames, float* destination) const
{
    while (frames > 0) {
        const int position = int(from % capacity_);
        const int run = std::min(frames, capacity_ - position);
        std::memcpy(
            destination, &buf_[size_t(position) * channels_], size_t(run) * channels_ * sizeof(float));
        destination += size_t(run) * channels_;
        from += run;
        frames -= run;
    }
}
