// A device of the simulated machine: physical, loopback or aggregate.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/HardwareLayer.h"
#include "Platform/Sim/SimCycleSlots.h"
#include "Platform/Sim/SimIOProc.h"
#include "Platform/Sim/SimOutputStats.h"
#include "Platform/Sim/SimProfile.h"
#include "Platform/Sim/SimSignal.h"

struct SimControl {
    bool hasVolume = false;
    bool hasMute = false;
    bool settable = true;
    float volume = 1;
    uint32_t mute = 0;
};

struct SimStream {
    ObjectID id = 0;
    uint32_t channels = 0;
};

// One stream of an aggregate: a sub-device's stream or a tap's stereo input.
struct SimAggregateStream {
    ObjectID id = 0;
    bool input = true;
    std::string subDevice; // UID; empty for a tap
    size_t streamIndex = 0; // within the sub-device's streams of that scope
    std::string tap; // tap UUID
};

struct SimAggregate {
    bool isPrivate = false;
    std::string master;
    std::vector<std::string> subDevices; // UIDs in order
    std::vector<std::string> taps; // tap UUIDs in order
    bool tapAutostart = false;
    std::vector<SimAggregateStream> streams; // inputs (sub-devices, then taps), then outputs
};

struct SimDevice {
    ObjectID id = 0;
    std::string uid;
    std::string name;
    FourCharCode transport = 0;
    double nominalRate = 48000;
    bool present = true;
    bool loopback = false;
    std::vector<SimStream> inputs; // own streams (not for aggregates)
    std::vector<SimStream> outputs;
    std::map<std::pair<FourCharCode, uint32_t>, SimControl> controls;
    SimSignal inputSignal;
    std::unique_ptr<SimAggregate> aggregate;

    // Audio state, guarded by the machine's lock.
    SimCycleSlots out; // what was written to the outputs (not for aggregates)
    SimOutputStats stats;
    uint64_t statsCycle = 0; // the first machine cycle the statistics have not counted yet
    std::vector<std::shared_ptr<SimIOProc>> procs;

    uint32_t totalChannels(const std::vector<SimStream>& streams) const
    {
        uint32_t n = 0;
        for (const auto& s : streams)
            n += s.channels;
        return n;
    }
    uint32_t ownInputChannels() const { return totalChannels(inputs); }
    uint32_t ownOutputChannels() const { return totalChannels(outputs); }
    bool isAggregate() const { return aggregate != nullptr; }
};
