// Gains, device volume and monitors: edits a running engine takes over without a restart.
#include "Model/RouterStore.h"

#include "Audio/AudioSystem.h"
#include "Model/MonitorVolume.h"
#include "Model/UnitGain.h"

#include <algorithm>

namespace {

MonitorConfig* findMonitor(VirtualDeviceConfig& c, const Uuid& monitorID)
{
    auto it = std::ranges::find_if(c.monitors, [&](const MonitorConfig& m) { return m.id == monitorID; });
    return it == c.monitors.end() ? nullptr : &*it;
}

}

void RouterStore::setSourceGain(const Uuid& device, const std::string& sourceKey, double gain)
{
    // The caller's may live in the list the edit replaces.
    const Uuid id = device;
    const std::string key = sourceKey;
    const double value = UnitGain::clamped(gain);
    mutate(id, false, [&](VirtualDeviceConfig& c) { c.sourceGains[key] = value; });
    if (auto* eng = engine(id))
        eng->setSourceGain(key, value);
}

void RouterStore::setDeviceVolume(const Uuid& device, double volume)
{
    const Uuid id = device; // the caller's may live in the list the edit replaces
    const double value = UnitGain::clamped(volume);
    mutate(id, false, [&](VirtualDeviceConfig& c) { c.volume = value; });
    if (auto* eng = engine(id))
        eng->setDeviceVolume(value);
    // Tap mode has no volume of its own: the device volume is the system's output volume.
    if (!usesMixer(id)) {
        setSystemVolume(float(value));
        AudioSystem::setSystemOutputVolume(float(value));
    }
}

// The monitor edits save the whole list and hand the monitors to the running engine.
void RouterStore::addMonitor(const Uuid& device, const std::string& deviceUID)
{
    const Uuid id = device; // the caller's may live in the list the edit replaces
    mutate(id, false, [&](VirtualDeviceConfig& c) {
        if (std::ranges::any_of(c.monitors, [&](const MonitorConfig& m) { return m.deviceUID == deviceUID; }))
            return;
        MonitorConfig monitor;
        monitor.deviceUID = deviceUID;
        c.monitors.push_back(monitor);
    });
    syncMonitors(id);
}

void RouterStore::removeMonitor(const Uuid& device, const Uuid& monitorID)
{
    const Uuid id = device; // the caller's may live in the list the edit replaces
    mutate(id, false, [&](VirtualDeviceConfig& c) {
        std::erase_if(c.monitors, [&](const MonitorConfig& m) { return m.id == monitorID; });
    });
    syncMonitors(id);
}

void RouterStore::toggleMonitor(const Uuid& device, const Uuid& monitorID)
{
    const Uuid id = device; // the caller's may live in the list the edit replaces
    mutate(id, false, [&](VirtualDeviceConfig& c) {
        if (auto* monitor = findMonitor(c, monitorID))
            monitor->enabled = !monitor->enabled;
    });
    syncMonitors(id);
}

void RouterStore::setMonitorSource(const Uuid& device, const Uuid& monitorID, int channel, int source)
{
    const Uuid id = device; // the caller's may live in the list the edit replaces
    mutate(id, false, [&](VirtualDeviceConfig& c) {
        if (auto* monitor = findMonitor(c, monitorID))
            (channel == 0 ? monitor->leftSource : monitor->rightSource) = source;
    });
    syncMonitors(id);
}

void RouterStore::setMonitorVolume(const Uuid& device, const Uuid& monitorID, double volume)
{
    const Uuid id = device; // the caller's may live in the list the edit replaces
    const double value = MonitorVolume::clamped(volume);
    mutate(id, false, [&](VirtualDeviceConfig& c) {
        if (auto* monitor = findMonitor(c, monitorID))
            monitor->volume = value;
    });
    syncMonitors(id);
}
