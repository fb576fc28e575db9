// One audio process object of the system: what a per-process tap names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "Platform/HardwareLayer.h"

struct AudioProcessInfo {
    ObjectID objectID = kUnknownObject;
    int32_t pid = 0;
    std::string bundleID; // "" when the process has none
    std::string name;
    bool isRunning = false; // doing audio input or output at the moment of the read

    bool operator==(const AudioProcessInfo&) const = default;
};

template <> struct std::hash<AudioProcessInfo> {
    size_t operator()(const AudioProcessInfo& p) const noexcept;
};
