// A measuring callback for the aggregate and gain probes: while it runs on a device it raises a
// peak to the largest absolute sample of all input buffers, and it notes how many input buffers
// its first cycle saw.
#pragma once

#include "Diagnostics/ProbeWait.h"
#include "Platform/HardwareLayer.h"

struct InputPeak {
    int buffers = -1; // -1: the callback never ran
    float peak = 0; // 0: nothing arrived
};

namespace InputPeakMeter {

// Registers the callback on the device; when that gives an id, starts the device with it, waits,
// then stops it and destroys the callback.
InputPeak measure(ObjectID device, double seconds, const ProbeWait& wait);

}
