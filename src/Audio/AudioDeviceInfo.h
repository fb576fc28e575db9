// One audio device of the system as the hardware layer describes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "Platform/HardwareLayer.h"

struct AudioDeviceInfo {
    ObjectID id = kUnknownObject;
    std::string uid;
    std::string name;
    int inputChannels = 0;
    int outputChannels = 0;
    FourCharCode transport = 0; // 0 when unreadable

    // Display text of the transport kind ("其他" for anything unknown, 0 included).
    std::string transportLabel() const;

    bool operator==(const AudioDeviceInfo&) const = default;
};

template <> struct std::hash<AudioDeviceInfo> {
    size_t operator()(const AudioDeviceInfo& d) const noexcept;
};
