// What a successful engine start reported for one virtual device.
#pragma once

#include "Platform/HardwareLayer.h"

#include <cstdint>
#include <vector>

struct DeviceRuntime {
    ObjectID aggregateID = kUnknownObject; // the device applications use
    int64_t inputChannels = 0;
    int64_t outputChannels = 0;
    std::vector<ObjectID> processIDs; // the audio process objects the engine was built for, in resolve order

    bool operator==(const DeviceRuntime&) const = default;
};
