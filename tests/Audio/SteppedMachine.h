// A stepped simulated machine installed as the process's hardware for one test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/SimulatedMachine.h"

namespace audiotest {

inline SimDeviceSpec deviceSpec(const std::string& uid, const std::string& name, std::vector<uint32_t> inputs,
    std::vector<uint32_t> outputs, FourCharCode transport = fourCC("bltn"))
{
    SimDeviceSpec d;
    d.uid = uid;
    d.name = name;
    d.transport = transport;
    d.inputStreams = std::move(inputs);
    d.outputStreams = std::move(outputs);
    return d;
}

inline std::shared_ptr<SimulatedMachine> installStepped(const SimProfile& profile)
{
    auto machine = std::make_shared<SimulatedMachine>(profile, SimClockMode::stepped);
    SimulatedMachine::install(machine);
    return machine;
}

inline std::shared_ptr<SimulatedMachine> installStepped(const std::string& builtin = "default")
{
    return installStepped(*SimProfile::builtin(builtin));
}

}
