/*
 * Records the distinct devices written in each cycle, in a ring as deep as SimCycleSlots; a slot
 * stamped with another cycle is emptied before reuse.
 */
#include "Platform/Sim/SimCycleWriters.h"

#include <algorithm>

void SimCycleWriters::note(uint64_t cycle, ObjectID device)
{
    Slot& s = slots_[cycle % slots_.size()];
    if (s.cycle != cycle) {
        s.cycle = cycle;
        s.devices.clear();
    }
    if (std::find(s.devices.begin(), s.devices.end(), device) == s.devices.end())
        s.devices.push_back(device);
}

const std::vector<ObjectID>& SimCycleWriters::of(uint64_t cycle) const
{
    static const std::vector<ObjectID> none;
    const Slot& s = slots_[cycle % slots_.size()];
    return s.cycle == cycle ? s.devices : none;
}
