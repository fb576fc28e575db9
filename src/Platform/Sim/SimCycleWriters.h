// Which devices had their outputs written in each of the last few machine cycles, so that the
// clock closes a cycle by visiting the devices that played in it rather than every device.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Platform/HardwareLayer.h"
#include "Platform/Sim/SimCycleSlots.h"

class SimCycleWriters {
public:
    void note(uint64_t cycle, ObjectID device);
    // Each device written in the cycle once; empty when the cycle is no longer kept.
    const std::vector<ObjectID>& of(uint64_t cycle) const;

private:
    struct Slot {
        uint64_t cycle = UINT64_MAX;
        std::vector<ObjectID> devices;
    };
    std::array<Slot, SimCycleSlots::depth> slots_;
};
