// One listening output of a virtual device.
#pragma once

#include "Platform/Uuid.h"

#include <cstdint>
#include <string>

struct MonitorConfig {
    Uuid id = Uuid::random();
    std::string deviceUID; // the output device
    bool enabled = true;
    double volume = 1.0; // linear gain
    int64_t leftSource = 0; // flat channel number feeding the left output; -1 silent
    int64_t rightSource = 1;

    // A side that names no channel below `channels` (twice the device's pairs) becomes not routed.
    void unrouteSidesBeyond(int64_t channels)
    {
        for (int64_t* side : { &leftSource, &rightSource })
            if (*side < 0 || *side >= channels)
                *side = -1;
    }

    bool operator==(const MonitorConfig&) const = default;
};
