// A process tap: a stereo capture of some processes, or of all but some.
#pragma once

#include "Platform/HardwareLayer.h"

struct SimTap {
    ObjectID id = 0;
    TapDescription description; // uuid is upper-case
    bool includes(ObjectID process) const
    {
        bool listed = false;
        for (ObjectID p : description.processes)
            listed = listed || p == process;
        return description.exclusive ? !listed : listed;
    }
};
