// Keeping the store's picture of the machine current, and healing running configs after
// applications come and go or the audio service restarts.
#include "Model/RouterStore.h"

#include "Audio/AudioSystem.h"
#include "Audio/Log.h"
#include "Audio/LogFormat.h"

#include <algorithm>
#include <set>

namespace {

// The device list is re-read at least this often even without a change notification.
constexpr std::chrono::seconds deviceListMaxAge { 10 };
// Refreshes in a row without the config's device that tell it is lost; the first rebuild waits
// this long.
constexpr int lostRefreshes = 3;
// Each rebuild that did not bring the device back doubles the wait before the next one, up to this
// many doublings; from there on it keeps trying at that interval.
constexpr int maxBackoffSteps = 4;

// How long a change of a config's engine kind must hold before the config is re-applied.
constexpr std::chrono::seconds kindChangeHold { 2 };

std::vector<ObjectID> asSet(std::vector<ObjectID> ids)
{
    std::ranges::sort(ids);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

}

void RouterStore::refreshEnvironment()
{
    publish(availableSources_, computeSourceOptions(), &RouterStore::availableSourcesChanged);
    const auto now = clock_->now();
    if (devicesDirty_ || !lastDeviceRefresh_ || now - *lastDeviceRefresh_ > deviceListMaxAge) {
        publish(devices_, AudioSystem::devices(), &RouterStore::devicesChanged);
        devicesDirty_ = false;
        lastDeviceRefresh_ = now;
    }
    publish(processes_, AudioSystem::processes(), &RouterStore::processesChanged);
    healIfNeeded();
    rebuildIfAggregateLost();
}

std::vector<ObjectID> RouterStore::currentProcessSet(const VirtualDeviceConfig& cfg) const
{
    std::vector<std::string> keys;
    for (const auto& key : cfg.allSourceKeys())
        if (std::ranges::find(cfg.disabledSources, key) == cfg.disabledSources.end())
            keys.push_back(key);
    return asSet(resolveProcessIDs(keys));
}

std::vector<std::string> RouterStore::foreignDeviceUIDs() const
{
    std::vector<std::string> uids;
    for (const auto& device : devices_)
        if (!AudioSystem::isOwnDevice(device.uid))
            uids.push_back(device.uid);
    return uids;
}

void RouterStore::healIfNeeded()
{
    std::vector<Uuid> due;
    const auto now = clock_->now();
    for (const auto& cfg : configs_) {
        // Its sink came back or went away: the other engine kind is due once the change has held
        // for a refresh interval (a device list in the middle of a replug or a driver installation
        // flickers, and the installation flows apply everything themselves).
        if (const auto kind = appliedKinds_.find(cfg.id);
            cfg.enabled && kind != appliedKinds_.end() && kind->second != engineKind(cfg)) {
            const auto since = kindChangeSince_.try_emplace(cfg.id, now).first->second;
            if (now - since >= kindChangeHold)
                due.push_back(cfg.id);
            continue;
        }
        kindChangeSince_.erase(cfg.id);
        auto runtime = runtimes_.find(cfg.id);
        if (!cfg.enabled || runtime == runtimes_.end())
            continue;
        const auto current = currentProcessSet(cfg);
        if (current == asSet(runtime->second.processIDs))
            continue;
        // An apply that already failed in this very situation would only fail again.
        const HealAttempt attempt { current, foreignDeviceUIDs() };
        if (auto tried = healTried_.find(cfg.id); tried != healTried_.end() && tried->second == attempt)
            continue;
        healTried_[cfg.id] = attempt;
        due.push_back(cfg.id);
    }
    for (const auto& id : due)
        if (auto cfg = config(id))
            apply(*cfg);
}

void RouterStore::rebuildIfAggregateLost()
{
    std::set<std::string> present;
    for (const auto& device : devices_)
        present.insert(device.name);

    const auto shows = [this](const Uuid& id, DeviceStatus::Kind kind) {
        const auto it = statuses_.find(id);
        return it != statuses_.end() && it->second.kind() == kind;
    };
    std::vector<VirtualDeviceConfig> lost;
    std::vector<std::string> lostNames;
    for (const auto& cfg : configs_) {
        // An engine that is not running has no device to lose.
        auto* eng = engine(cfg.id);
        if (!cfg.enabled || !runtimes_.contains(cfg.id) || !eng || !eng->isRunning())
            continue;
        int& streak = lostStreak_[cfg.id];
        int& failures = rebuildFailures_[cfg.id];
        if (present.contains(cfg.name)) {
            streak = 0;
            failures = 0;
            if (missingDevices_.erase(cfg.id) && shows(cfg.id, DeviceStatus::Kind::starting))
                setStatus(cfg.id, DeviceStatus::running());
            continue;
        }
        ++streak;
        // Past the detection window the device is gone: the status no longer claims it runs.
        if (streak >= lostRefreshes && missingDevices_.insert(cfg.id).second
            && shows(cfg.id, DeviceStatus::Kind::running))
            setStatus(cfg.id, DeviceStatus::starting());
        if (streak < (lostRefreshes << failures))
            continue;
        streak = 0;
        failures = std::min(failures + 1, maxBackoffSteps);
        lost.push_back(cfg);
        lostNames.push_back(cfg.name);
    }

    if (lost.empty())
        return;
    Log::write("aggregate lost (coreaudiod restart?) → restart engine " + LogFormat::list(lostNames));
    for (const auto& cfg : lost) {
        if (auto it = engines_.find(cfg.id); it != engines_.end()) {
            endRecordingOf(cfg.id);
            it->second->stop();
            engines_.erase(it);
        }
        setMixerMode(cfg.id, std::nullopt);
        setRuntime(cfg.id, std::nullopt);
        apply(cfg);
    }
}

bool RouterStore::deviceNamedNow(const std::string& name)
{
    return std::ranges::any_of(AudioSystem::devices(), [&](const auto& device) { return device.name == name; });
}
