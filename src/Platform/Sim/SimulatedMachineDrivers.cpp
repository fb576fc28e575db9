// Loopback-driver installations on the simulated machine, and the folder that keeps them.
#include "Platform/Sim/SimulatedMachine.h"

#include <algorithm>

namespace {

using Kind = SimDriverFolder::Kind;

// Only these two driver names map to a channel count; any other name yields nullopt, which makes
// installAndKeep fail and keeps the name out of the folder's pending list.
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
    return installAndKeep(driverName);
}

// Returns true for every known driver, even when the folder cannot record it, and reports through
// kept whether it was recorded; with no folder, kept is true. If addDevice returns false, the
// loopback device is plugged again by its uid instead.
bool SimulatedMachine::installAndKeep(const std::string& driverName, bool* kept)
{
    const auto channels = driverChannels(driverName);
    if (!channels)
        return false;
    const SimDeviceSpec spec = SimProfile::loopbackDevice(*channels);
    if (!addDevice(spec))
        plugDevice(spec.uid);
    // A driver that cannot be recorded is still installed in this run; the folder said why.
    const auto folder = driverFolder();
    const bool recorded = !folder || folder->add(Kind::installed, driverName);
    if (kept)
        *kept = recorded;
    return true;
}

// A name already pending is ignored. A name is added to the folder only when a folder is set and
// the name is a known driver, and the write happens after mutex_ is released.
void SimulatedMachine::addPendingDriverInstall(const std::string& driverName)
{
    {
        std::lock_guard lock(mutex_);
        if (std::find(pendingDrivers_.begin(), pendingDrivers_.end(), driverName) != pendingDrivers_.end())
            return;
        pendingDrivers_.push_back(driverName);
    }
    if (const auto folder = driverFolder(); folder && driverChannels(driverName))
        folder->add(Kind::pending, driverName);
}

std::vector<std::string> SimulatedMachine::pendingDriverInstalls() const
{
    std::lock_guard lock(mutex_);
    return pendingDrivers_;
}

// Swapping under the lock empties the pending list, so names added during completion go into a
// fresh list. The count returned includes names that failed to install.
size_t SimulatedMachine::completePendingDriverInstalls()
{
    std::vector<std::string> pending;
    {
        std::lock_guard lock(mutex_);
        pending.swap(pendingDrivers_);
    }
    completeInstalls(pending);
    return pending.size();
}

void SimulatedMachine::completeInstalls(const std::vector<std::string>& drivers)
{
    const auto folder = driverFolder();
    for (const auto& driver : drivers) {
        bool kept = false;
        // The pending entry goes only once the installed one is there, so no start loses the driver.
        if (installAndKeep(driver, &kept) && kept && folder)
            folder->remove(Kind::pending, driver);
    }
}

// The folder is stored first so that each installAndKeep below records into it. Unfinished writes
// are cleared before any entries are read. Installed drivers are reinstalled before the pending
// ones are completed.
void SimulatedMachine::keepDriversIn(std::shared_ptr<const SimDriverFolder> folder)
{
    {
        std::lock_guard lock(mutex_);
        driverFolder_ = folder;
    }
    if (!folder)
        return;
    folder->removeUnfinishedWrites();
    for (const auto& driver : folder->entries(Kind::installed))
        installAndKeep(driver);
    completeInstalls(folder->entries(Kind::pending));
}

// Returns a copy of the pointer taken under the lock, so callers use the folder without holding
// mutex_.
std::shared_ptr<const SimDriverFolder> SimulatedMachine::driverFolder() const
{
    std::lock_guard lock(mutex_);
    return driverFolder_;
}
