// The latest meter values of a device callback, read by the main thread. Levels and peaks are
// replaced together under one lock, so a reader never mixes two cycles.
#pragma once

#include <mutex>
#include <span>
#include <vector>

class LevelStore {
public:
    struct Snapshot {
        std::vector<float> levels;
        std::vector<float> peak;
        int frames = 0;
    };

    // Room reserved up front so that pushes from a callback do not allocate.
    static constexpr size_t reservedEntries = 64;

    LevelStore();
    LevelStore(const LevelStore&) = delete;
    LevelStore& operator=(const LevelStore&) = delete;

    // Replaces levels, peaks and the cycle's frame count. Allocates only for lists longer than
    // reservedEntries.
    void push(std::span<const float> levels, std::span<const float> peak, int frames);
    void reset();
    Snapshot snapshot() const;

private:
    mutable std::mutex lock_;
    std::vector<float> levels_;
    std::vector<float> peak_;
    int frames_ = 0;
};
