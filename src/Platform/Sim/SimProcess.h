// An audio process of the simulated machine (also the program itself).
#pragma once

#include <cstdint>

#include "Platform/HardwareLayer.h"
#include "Platform/Sim/SimProfile.h"
#include "Platform/Sim/SimSignal.h"

struct SimProcess {
    ObjectID id = 0;
    SimProcessSpec spec; // pid is set
    SimSignal signal;
    uint64_t startFrame = 0; // machine frame at which its signal began
    bool own = false; // this program: its output is what its callbacks write
    bool launched = false; // started through the process launcher
    uint64_t endFrame = 0; // a launched player ends here (0: never)
};
