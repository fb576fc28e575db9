/*
 * Builds and tears down the tap-mode device. start turns each channel pair into a process tap,
 * gathers the taps' UUIDs into one aggregate under a UID derived from the seed, registers that UID
 * as live and installs a metering callback that fills the shared level store. stop undoes this in
 * reverse order: monitors, then callback and aggregate, then taps, then levels. syncMonitors keeps
 * one TapMonitor per monitor spec, each fed by the tap of the pair its spec selects through
 * pairIDsInOrder, and does nothing while no aggregate exists.
 */
#include "Audio/TapEngine.h"

#include <algorithm>
#include <set>

#include "Audio/AudioSystem.h"
#include "Audio/CA.h"
#include "Audio/CAError.h"
#include "Audio/LiveAggregates.h"
#include "Audio/TapMeter.h"

namespace {

// The tap of one pair: a mixdown of the pair's application processes, or the whole system when the
// pair names the whole-system source or has no process at all to tap.
TapDescription pairTapDescription(const PairSpec& pair,
    const std::map<std::string, const SourceSpec*>& sources, const std::string& deviceName, bool mute)
{
    // Holds each distinct process of the pair's sources in first-seen order; keys with no matching
    // source are skipped.
    std::vector<ObjectID> processes;
    bool global = false;
    for (const std::string& key : pair.sourceKeys()) {
        const auto found = sources.find(key);
        if (found == sources.end())
            continue;
        // One global source is enough to make the whole pair a whole-system tap.
        global = global || found->second->isGlobal;
        for (ObjectID process : found->second->processObjectIDs) {
            if (std::find(processes.begin(), processes.end(), process) == processes.end())
                processes.push_back(process);
        }
    }
    // Only the first four characters of the pair id's string go into the tap name.
    const std::string name = AudioSystem::tapName(deviceName, pair.id.string().substr(0, 4));
    // Example: a pair whose sources list no process at all falls back to the whole-system tap with
    // the standard exclusions.
    if (global || processes.empty())
        return AudioSystem::wholeSystemTapDescription(AudioSystem::wholeSystemExclusions(), name, mute);
    return AudioSystem::processTapDescription(processes, name, mute);
}

}

TapEngine::TapEngine()
    : level_(std::make_shared<LevelStore>())
{
}

TapEngine::~TapEngine()
{
    stop();
}

StartResult TapEngine::start(const std::string& deviceName, const std::string& sourceKeySeed,
    const std::string& clockDeviceUID, const std::string&, const std::vector<PairSpec>& pairs,
    const std::vector<SourceSpec>& sources, bool muteSources, const std::map<std::string, double>&)
{
    // Stopping first means a restart never leaves the previous aggregate, taps or monitors behind.
    stop();

    // The map points into `sources` and is valid only during this call; with duplicate keys the
    // first source wins, since emplace does not overwrite.
    std::map<std::string, const SourceSpec*> byKey;
    for (const SourceSpec& source : sources)
        byKey.emplace(source.key, &source);

    std::vector<ObjectID> tapIDs;
    std::vector<PairTap> pairTaps;
    for (const PairSpec& pair : pairs) {
        const TapDescription description = pairTapDescription(pair, byKey, deviceName, muteSources);
        ObjectID tap = kUnknownObject;
        const OSStatus status = hardware().createProcessTap(description, &tap);
        // The taps made so far are still only in the local vector, so cleanupTaps could not reach
        // them; they are destroyed here before throwing.
        if (status != HwStatus::ok || tap == kUnknownObject) {
            for (ObjectID made : tapIDs)
                hardware().destroyProcessTap(made);
            throw CAError::status(status, "创建音频 Tap");
        }
        tapIDs.push_back(tap);
        // A description UUID that does not parse is recorded as a default Uuid.
        pairTaps.push_back({ pair.id, Uuid::parse(description.uuid).value_or(Uuid {}) });
    }
    // An empty pair list creates nothing and fails with status -1.
    if (tapIDs.empty())
        throw CAError::status(-1, "没有可用的声道对");
    // Only from here can cleanupTaps and stop find the taps.
    tapIDs_ = std::move(tapIDs);
    pairTaps_ = std::move(pairTaps);

    std::vector<Uuid> tapUUIDs;
    for (const PairTap& entry : pairTaps_)
        tapUUIDs.push_back(entry.tapUUID);
    // The UID is only published once its device exists, so a failed start never names a device
    // that was never made.
    const std::string uid = AudioSystem::publicAggregateUID(sourceKeySeed);
    ObjectID aggregate = kUnknownObject;
    try {
        aggregate = AudioSystem::createAggregate(deviceName, uid, clockDeviceUID, tapUUIDs);
    } catch (...) {
        // On a failed aggregate the taps go too; aggregateID_ stays unknown, so the engine reports
        // not running.
        cleanupTaps();
        throw;
    }
    aggregateID_ = aggregate;
    aggregateUID_ = uid;
    LiveAggregates::add(uid);
    const int inputs = CA::channelCount(aggregate, Scope::input);
    const int outputs = CA::channelCount(aggregate, Scope::output);

    // The lambda copies the shared pointer, so the store stays alive for as long as the callback
    // holds it.
    IOBlock meter = [level = level_](const AudioTimeStamp&, const AudioBufferList* input, AudioBufferList*) {
        const TapMeterReading reading = measureTapInputs(input);
        level->push({ reading.levels.data(), reading.count }, { reading.peaks.data(), reading.count },
            reading.frames);
    };
    // A failed IOProc does not throw: its status is handed back while the aggregate stays up and
    // the engine counts as running.
    const CA::StartedIOProc started = CA::startIOProc(aggregate, std::move(meter));
    ioProcID_ = started.proc;
    // At least one input channel is reported, even when the aggregate states none.
    return { aggregate, std::max(inputs, 1), std::max(outputs, 0), started.status };
}

// Safe to repeat: without an aggregate it only clears the taps and levels.
void TapEngine::stop()
{
    // Monitors listen to our taps, so they go first.
    for (auto& [id, monitor] : monitors_)
        monitor->stop();
    monitors_.clear();
    if (aggregateID_ != kUnknownObject) {
        // The callback is stopped before its device is destroyed.
        CA::stopIOProc(aggregateID_, ioProcID_);
        hardware().destroyAggregateDevice(aggregateID_);
        LiveAggregates::remove(aggregateUID_);
    }
    // Resetting the ID is what makes isRunning return false.
    aggregateID_ = kUnknownObject;
    cleanupTaps();
    level_->reset();
}

void TapEngine::cleanupTaps()
{
    for (ObjectID tap : tapIDs_) {
        // Unknown IDs are skipped rather than handed to the hardware layer.
        if (tap != kUnknownObject)
            hardware().destroyProcessTap(tap);
    }
    tapIDs_.clear();
}

// Linear search over pairTaps_; nullopt when the pair has no tap in this run.
std::optional<Uuid> TapEngine::tapUUID(const Uuid& pairID) const
{
    for (const PairTap& entry : pairTaps_) {
        if (entry.id == pairID)
            return entry.tapUUID;
    }
    return std::nullopt;
}

Uuid TapEngine::pairID(const MonitorSpec& spec) const
{
    // An index outside the list falls back to the first pair; for example, pairIndex 5 or -1 with
    // three pairs selects pair 0.
    if (spec.pairIndex >= 0 && size_t(spec.pairIndex) < pairIDsInOrder.size())
        return pairIDsInOrder[size_t(spec.pairIndex)];
    if (!pairIDsInOrder.empty())
        return pairIDsInOrder.front();
    // tapUUID finds nothing for this id, so syncMonitors skips the spec.
    return Uuid::random(); // matches no tap
}

void TapEngine::syncMonitors(const std::vector<MonitorSpec>& specs, const LogSink& log)
{
    if (aggregateID_ == kUnknownObject)
        return;
    const auto say = [&log](const std::string& line) {
        if (log)
            log(line);
    };

    std::set<Uuid> wanted;
    for (const MonitorSpec& spec : specs)
        wanted.insert(spec.id);
    // Monitors whose id is no longer among the specs are stopped and dropped first.
    for (auto it = monitors_.begin(); it != monitors_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        it->second->stop();
        it = monitors_.erase(it);
    }

    for (const MonitorSpec& spec : specs) {
        const std::optional<Uuid> tap = tapUUID(pairID(spec));
        // A spec without a tap is skipped, and any monitor already running under its id is left as
        // it is.
        if (!tap)
            continue;
        if (const auto found = monitors_.find(spec.id); found != monitors_.end()) {
            TapMonitor& monitor = *found->second;
            // If the device and tap are unchanged, the settings are updated in place through the
            // monitor's atomics, with no restart.
            if (monitor.deviceUID() == spec.deviceUID && monitor.tapUUID() == tap) {
                monitor.setVolume(spec.volume);
                monitor.setLeftSource(spec.leftSource);
                monitor.setRightSource(spec.rightSource);
                continue;
            }
            monitor.stop();
            monitors_.erase(found);
        }
        auto monitor = std::make_unique<TapMonitor>(spec.id, spec.deviceUID, spec.volume);
        monitor->setLeftSource(spec.leftSource);
        monitor->setRightSource(spec.rightSource);
        try {
            // A failed start is logged and leaves no monitor for this spec, so the next sync tries
            // again.
            monitor->start(*tap);
        } catch (const CAError& error) {
            say("monitor " + spec.deviceUID + " failed: " + error.description());
            continue;
        }
        monitors_[spec.id] = std::move(monitor);
        say("monitor " + spec.deviceUID + " started");
    }
}

std::map<Uuid, std::vector<float>> TapEngine::monitorLevels()
{
    std::map<Uuid, std::vector<float>> levels;
    for (const auto& [id, monitor] : monitors_)
        levels[id] = monitor->level().snapshot().levels;
    return levels;
}

DeliveryLevels TapEngine::deliveryLevels()
{
    LevelStore::Snapshot snapshot = level_->snapshot();
    DeliveryLevels result { std::move(snapshot.levels), std::move(snapshot.peak) };
    result.pad();
    return result;
}
