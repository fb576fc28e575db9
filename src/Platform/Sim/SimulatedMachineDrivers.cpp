// Loopback-driver installations on the simulated machine.
#include "Platform/Sim/SimulatedMachine.h"

#include <algorithm>

namespace {

std::optional<uint32_t> driverChannels(const std::string& driverName)
{
    if (driverName == "BlackHole2ch.driver")
        return 2;
    if (driverName == "BlackHole16ch.driver")
        return 16;
    return std::nullopt;
}

}

bool SimulatedMachine::installDriver(const std::string& driverName)
{
    const auto channels = driverChannels(driverName);
    if (!channels)
        return false;
    const SimDeviceSpec spec = SimProfile::loopbackDevice(*channels);
    if (!addDevice(spec))
        plugDevice(spec.uid);
    return true;
}

void SimulatedMachine::addPendingDriverInstall(const std::string& driverName)
{
    std::lock_guard lock(mutex_);
    if (std::find(pendingDrivers_.begin(), pendingDrivers_.end(), driverName) == pendingDrivers_.end())
        pendingDrivers_.push_back(driverName);
}

std::vector<std::string> SimulatedMachine::pendingDriverInstalls() const
{
    std::lock_guard lock(mutex_);
    return pendingDrivers_;
}

size_t SimulatedMachine::completePendingDriverInstalls()
{
    std::vector<std::string> pending;
    {
        std::lock_guard lock(mutex_);
        pending.swap(pendingDrivers_);
    }
    for (const auto& driver : pending)
        installDriver(driver);
    return pending.size();
}
