/*
 * Keeps each cycle's buffer in a ring of depth slots chosen by cycle modulo depth, each stamped
 * with its cycle; write takes over a slot stamped with another cycle, and read treats such a slot
 * as empty.
 */
#include "Platform/Sim/SimCycleSlots.h"

#include <algorithm>

void SimCycleSlots::configure(uint32_t channels, uint32_t frames)
{
    if (channels == channels_ && frames == frames_)
        return;
    channels_ = channels;
    frames_ = frames;
    for (Slot& s : slots_) {
        s.cycle = UINT64_MAX;
        s.data.assign(size_t(channels) * frames, 0.0f);
    }
}

float* SimCycleSlots::write(uint64_t cycle)
{
    Slot& s = slots_[cycle % slots_.size()];
    // Cycle 9 lands in slot 1, so it replaces whatever cycle 1 left there and starts from zeros.
    if (s.cycle != cycle) {
        s.cycle = cycle;
        std::fill(s.data.begin(), s.data.end(), 0.0f);
    }
    return s.data.data();
}

const float* SimCycleSlots::read(uint64_t cycle) const
{
    const Slot& s = slots_[cycle % slots_.size()];
    return s.cycle == cycle ? s.data.data() : nullptr;
}

void SimCycleSlots::clear()
{
    for (Slot& s : slots_)
        s.cycle = UINT64_MAX;
}
