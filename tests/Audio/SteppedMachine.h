// A stepped simulated machine installed as the process's hardware for one test, and the devices and
// applications tests add to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Sim/SimulatedMachine.h"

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

// A virtual device whose outputs come back on its inputs.
inline SimDeviceSpec loopbackSpec(const std::string& uid, const std::string& name, uint32_t channels)
{
    SimDeviceSpec d = deviceSpec(uid, name, { channels }, { channels }, fourCC("virt"));
    d.loopback = true;
    return d;
}

// A device that only plays, left behind by an earlier version of the program: its UID carries that
// version's prefix, which the start's sweep leaves alone.
inline SimDeviceSpec leftoverSpec(const std::string& name, std::vector<uint32_t> inputs = {})
{
    return deviceSpec("Tavrine-" + name, name, std::move(inputs), { 2 });
}

// An application bundle at /Applications/<name>.app; it plays when given a signal.
inline SimProcessSpec appSpec(const std::string& name, const SimSignalSpec& signal = SimSignalSpec::silence())
{
    SimProcessSpec p;
    p.name = name;
    p.bundleID = "org.example." + name;
    p.bundlePath = "/Applications/" + name + ".app";
    p.executablePath = p.bundlePath + "/Contents/MacOS/" + name;
    p.playing = signal.kind != SimSignalSpec::Kind::silence;
    p.signal = signal;
    return p;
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
