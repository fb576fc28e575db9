// The mixer engine's monitors: keeping the running units in line with the specs, and their levels.
#include "Audio/DeviceEngine.h"

#include "Audio/CAError.h"
#include "Audio/LogFormat.h"
#include "Audio/MonitorUnit.h"

#include <algorithm>
#include <set>

namespace {
// The first eight characters of the UUID's text, used only to keep log lines short.
std::string short8(const Uuid& id)
{
    return id.string().substr(0, 8);
}
}

// The new list is built outside the lock; the replaced one, and with it any unit no longer
// listed, is released after the lock: from then on the mixer cycle cannot reach it.
void DeviceEngine::publishSnapshot()
{
    std::vector<std::shared_ptr<MonitorUnit>> units;
    units.reserve(monitors_.size());
    for (const auto& [id, unit] : monitors_)
        units.push_back(unit);
    {
        std::lock_guard lock(shared_.monLock);
        // Swapping exchanges only the vectors' buffers, so the lock is held without allocating or
        // destroying anything; the old list ends up in `units`.
        units.swap(shared_.monSnapshot);
    }
}

// Takes the unit out of the mixer's reach first, then stops it.
void DeviceEngine::dropMonitor(const Uuid& id)
{
    const auto found = monitors_.find(id);
    if (found == monitors_.end())
        return;
    // The local copy keeps the unit alive after its map entry is erased, until stop() has run.
    const std::shared_ptr<MonitorUnit> unit = found->second;
    monitors_.erase(found);
    publishSnapshot();
    unit->stop();
}

void DeviceEngine::syncMonitors(const std::vector<MonitorSpec>& specs, const LogSink& log)
{
    // With neither aggregate present there is no mix to listen to, so the specs are ignored and
    // the current monitors are left as they are.
    if (mixerAggID == 0 && publicAggID == 0)
        return;
    const auto say = [&](const std::string& line) {
        if (log)
            log(line);
    };
    // `wanted` decides which units are dropped; `entries` only feeds the log line, e.g.
    // "1a2b3c4d->pair0 L0R1".
    std::set<Uuid> wanted;
    std::vector<std::string> entries;
    for (const MonitorSpec& spec : specs) {
        wanted.insert(spec.id);
        entries.push_back(short8(spec.id) + "->pair" + std::to_string(spec.pairIndex) + " L"
            + std::to_string(spec.leftSource) + "R" + std::to_string(spec.rightSource));
    }
    say("sync monitors wanted=" + LogFormat::list(entries));

    // The ids are collected first because dropMonitor erases from monitors_, which would break an
    // iteration over the map.
    std::vector<Uuid> unwanted;
    for (const auto& [id, unit] : monitors_)
        if (!wanted.count(id))
            unwanted.push_back(id);
    for (const Uuid& id : unwanted) {
        dropMonitor(id);
        say("monitor " + short8(id) + " stopped (no longer wanted)");
    }
    publishSnapshot();

    for (const MonitorSpec& spec : specs) {
        // A known monitor on the same device is updated in place; on another device it is dropped
        // and a new unit is built below.
        if (const auto found = monitors_.find(spec.id); found != monitors_.end()) {
            MonitorUnit& unit = *found->second;
            if (unit.deviceUID == spec.deviceUID) {
                unit.volume = spec.volume;
                unit.leftSource = spec.leftSource;
                unit.rightSource = spec.rightSource;
                unit.pairIndex.store(spec.pairIndex, std::memory_order_relaxed);
                // The live volume is clamped to [0, 2], so a spec volume of 2.5 plays as 2.
                unit.setLive(std::clamp(spec.volume, 0.0f, 2.0f), spec.leftSource, spec.rightSource);
                say("monitor " + short8(spec.id) + " updated L" + std::to_string(spec.leftSource) + " R"
                    + std::to_string(spec.rightSource) + " vol" + LogFormat::decimal(spec.volume));
                continue;
            }
            dropMonitor(spec.id);
        }
        auto unit = std::make_shared<MonitorUnit>(spec.id, spec.deviceUID, spec.volume);
        unit->leftSource = spec.leftSource;
        unit->rightSource = spec.rightSource;
        unit->pairIndex.store(spec.pairIndex, std::memory_order_relaxed);
        unit->setLive(spec.volume, spec.leftSource, spec.rightSource);
        // A unit whose start throws is logged and never stored, so it is released here; a later
        // sync with the same spec tries again, because its id is still missing.
        try {
            unit->start();
        } catch (const CAError& error) {
            say("monitor " + spec.deviceUID + " failed: " + error.description());
            continue;
        }
        // Only a started unit enters the map and the snapshot, so the mixer cycle never reaches
        // one that failed.
        monitors_[spec.id] = unit;
        say("monitor " + spec.deviceUID + " started");
        publishSnapshot();
    }
}

std::map<Uuid, std::vector<float>> DeviceEngine::monitorLevels()
{
    std::map<Uuid, std::vector<float>> result;
    // Each running monitor gives one entry, a copy taken under its level store's lock.
    for (const auto& [id, unit] : monitors_)
        result[id] = unit->level.snapshot().levels;
    return result;
}
