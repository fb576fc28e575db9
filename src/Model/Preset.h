// One saved scene: a named snapshot of the whole list of virtual devices.
#pragma once

#include "Model/ReferenceDate.h"
#include "Model/VirtualDeviceConfig.h"
#include "Platform/Uuid.h"

#include <string>
#include <vector>

struct Preset {
    Uuid id = Uuid::random();
    std::string name;
    std::vector<VirtualDeviceConfig> devices;
    Date createdAt = ReferenceClock::now();

    // "N 设备 · S 来源 · C 声道 · M 监听" for the preset menu (counts `sources`, not allSourceKeys).
    std::string summary() const;

    bool operator==(const Preset&) const = default;
};
