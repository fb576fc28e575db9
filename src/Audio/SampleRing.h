// Interleaved audio handed from one thread to another (a device callback to another callback or
// to the recorder's worker). One writer and one reader; every operation holds the ring's lock
// while it copies, and nothing allocates after construction.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

class SampleRing {
public:
    SampleRing(int channels, int capacityFrames);
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    // Appends frames. Unconsumed frames are overwritten; a write longer than the ring keeps
    // only its last capacity frames.
    void write(const float* samples, int frames);
    // Moves out the oldest unconsumed frames, at most maxFrames; returns how many.
    int consume(float* destination, int maxFrames);
    // Copies the newest frames without consuming; returns frames, or 0 (and zeros) when fewer
    // than that were ever written.
    int read(float* destination, int frames);

    int channels() const { return channels_; }
    int capacity() const { return capacity_; }

private:
    // Copies frames starting at absolute frame `from` out of the ring, wrapping at the end.
    void copyOut(int64_t from, int frames, float* destination) const;

    std::mutex lock_;
    std::vector<float> buf_;
    int64_t writeFrame_ = 0; // total frames ever written
    int64_t readFrame_ = 0; // total frames ever consumed
    const int channels_;
    const int capacity_;
};
