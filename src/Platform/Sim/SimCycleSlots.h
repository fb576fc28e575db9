// What was written to a device's outputs, kept per machine cycle for a few cycles. Writers address
// the cycle they run in, readers the cycle they want, so threads that wake a little early or late
// neither double nor lose a cycle.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class SimCycleSlots {
public:
    // How many of the latest cycles are kept.
    static constexpr size_t depth = 8;

    // Interleaved frames x channels per cycle; a change of shape forgets what was kept.
    void configure(uint32_t channels, uint32_t frames);
    uint32_t channels() const { return channels_; }

    // The cycle's buffer, zeroed when the cycle is first written.
    float* write(uint64_t cycle);
    // The cycle's buffer, or null when nothing was written for it.
    const float* read(uint64_t cycle) const;
    void clear();

private:
    struct Slot {
        uint64_t cycle = UINT64_MAX;
        std::vector<float> data;
    };
    std::array<Slot, depth> slots_;
    uint32_t channels_ = 0;
    uint32_t frames_ = 0;
};
