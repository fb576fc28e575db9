// From the model to audio: one engine per applied config, its start and stop, and the meters.
#include "Model/RouterStore.h"

#include "Audio/AudioSystem.h"
#include "Audio/Log.h"
#include "Audio/LogFormat.h"
#include "Audio/MixerCallback.h"
#include "Model/SourceCatalog.h"
#include "Platform/ErrorText.h"

#include <algorithm>
#include <cmath>

namespace {

std::string pairsText(const VirtualDeviceConfig& config)
{
    std::string text = "[";
    for (size_t i = 0; i < config.pairs.size(); ++i)
        text += (i ? ", " : "") + LogFormat::list(config.pairs[i].sourceKeys());
    return text + "]";
}

// Meters move in steps of 0.02 so that small jitter causes no redraw.
std::vector<float> quantised(std::vector<float> values)
{
    for (auto& v : values)
        v = std::round(v * 50.0f) / 50.0f;
    return values;
}

const std::vector<float> silentMeter { 0.0f, 0.0f };

}

void RouterStore::silenceMeters(const Uuid& id)
{
    publishEntry(levels_, id, std::optional(silentMeter), &RouterStore::levelsChanged);
    publishEntry(peaks_, id, std::optional(silentMeter), &RouterStore::peaksChanged);
    publishEntry(monitorLevels_, id, std::optional(std::map<Uuid, std::vector<float>>()),
        &RouterStore::monitorLevelsChanged);
}

void RouterStore::failApply(const Uuid& id, const std::string& message)
{
    // A config that can no longer run must not keep delivering what it delivered before.
    if (auto* running = engine(id)) {
        endRecordingOf(id);
        running->stop();
        silenceMeters(id);
    }
    setStatus(id, DeviceStatus::error(message));
}

void RouterStore::apply(const VirtualDeviceConfig& cfg)
{
    const Uuid id = cfg.id;
    if (!cfg.enabled) {
        stop(id);
        return;
    }
    Log::write("apply(" + cfg.name + ") pairs=" + pairsText(cfg) + " clock=" + cfg.clockDeviceUID);
    // Also when this apply fails: healing re-applies only when the kind changes again.
    const EngineKind kind = engineKind(cfg);
    appliedKinds_[id] = kind;

    const std::string clockUID = cfg.clockDeviceUID.empty() ? defaultClockUID() : cfg.clockDeviceUID;
    // None of the program's own devices is a clock: each is made anew, under another UID, when applied.
    if (clockUID.empty() || !AudioSystem::foreignDevice(clockUID)) {
        failApply(id, "时钟设备不可用，请重新选择");
        return;
    }

    const std::string sink = sinkUID(cfg);

    const auto stored = config(id);
    const auto isDisabled = [&](const std::string& key) {
        return stored && std::ranges::find(stored->disabledSources, key) != stored->disabledSources.end();
    };

    std::vector<SourceSpec> sources;
    std::vector<ObjectID> processIDs;
    for (const auto& key : cfg.allSourceKeys()) {
        if (isDisabled(key))
            continue;
        if (SourceCatalog::isGlobalKey(key)) {
            sources.push_back(SourceSpec { key, {}, true, false, "" });
        } else if (SourceCatalog::isInputKey(key)) {
            sources.push_back(SourceSpec { key, {}, false, true, SourceCatalog::inputDeviceUID(key) });
        } else {
            const auto ids = resolveProcessIDs({ key });
            if (!ids.empty()) {
                sources.push_back(SourceSpec { key, ids, false, false, "" });
                processIDs.insert(processIDs.end(), ids.begin(), ids.end());
            } else if (cfg.isLinked(key)) {
                failApply(id, "「" + displayName(key) + "」还没开始出声");
                return;
            }
        }
    }
    if (sources.empty() && kind == EngineKind::tap) {
        failApply(id, "至少需要一个来源");
        return;
    }
    if (cfg.pairs.size() > size_t(MixerLimits::maxPairs)) {
        failApply(id, pairCapText);
        return;
    }

    // A stored channel may be any whole number; only its side matters (2^32 stays the right one).
    const auto linkSpec = [](const ChannelLink& link) { return LinkSpec { link.key, link.side() }; };
    std::vector<PairSpec> pairs;
    for (const auto& pair : cfg.pairs) {
        PairSpec spec { pair.id, {}, {} };
        for (const auto& link : pair.linksL)
            if (!isDisabled(link.key))
                spec.left.push_back(linkSpec(link));
        for (const auto& link : pair.linksR)
            if (!isDisabled(link.key))
                spec.right.push_back(linkSpec(link));
        pairs.push_back(std::move(spec));
    }

    setStatus(id, DeviceStatus::starting());

    const bool mixer = kind == EngineKind::mixer;
    if (auto it = engines_.find(id); it != engines_.end()) {
        auto mode = mixerMode_.find(id);
        if (mode == mixerMode_.end() || mode->second != mixer) {
            endRecordingOf(id);
            it->second->stop();
            engines_.erase(it);
        }
    }
    if (!engines_.contains(id)) {
        auto made = makeEngine(kind);
        if (!made) {
            setStatus(id, DeviceStatus::error("音频引擎不可用"));
            return;
        }
        engines_[id] = std::move(made);
    }
    setMixerMode(id, mixer);
    AudioEngineProtocol& eng = *engines_[id];

    eng.setDeviceVolume(cfg.volume);
    prepareStart(eng, cfg);

    endRecordingOf(id); // every start begins with a stop
    StartResult result;
    try {
        result = eng.start(
            cfg.name, id.string(), clockUID, sink, pairs, sources, cfg.muteSources, cfg.sourceGains);
    } catch (const std::exception& error) {
        // Whatever the start made before it failed (taps, captures, muted applications) goes now.
        eng.stop();
        Log::write(std::string("engine error: ") + error.what());
        setStatus(id, DeviceStatus::error(ErrorText::of(error)));
        setRuntime(id, std::nullopt);
        missingDevices_.erase(id);
        return;
    }

    setRuntime(
        id, DeviceRuntime { result.aggregateID, result.inputChannels, result.outputChannels, processIDs });
    healTried_.erase(id);
    // The start made the device applications see; the next refresh must read it even when no
    // device-list listener heard it (the first apply runs before the listeners exist).
    devicesDirty_ = true;
    if (missingDevices_.contains(id) && deviceNamedNow(cfg.name))
        missingDevices_.erase(id);
    if (result.ioStatus != HwStatus::ok)
        setStatus(id, DeviceStatus::error("音频 IO 启动失败（" + std::to_string(result.ioStatus) + "）"));
    else if (missingDevices_.contains(id))
        setStatus(id, DeviceStatus::starting()); // running only once its device is back
    else
        setStatus(id, DeviceStatus::running());

    eng.syncMonitors(monitorSpecs(cfg), [](const std::string& line) { Log::write(line); });
}

void RouterStore::applyAll()
{
    const auto list = configs_;
    for (const auto& cfg : list)
        if (cfg.enabled)
            apply(cfg);
}

void RouterStore::stopAll()
{
    const auto current = configs_;
    for (const auto& cfg : current)
        stop(cfg.id);
    engines_.clear();
    if (!mixerMode_.empty()) {
        mixerMode_.clear();
        emit mixerModeChanged();
    }
    publish(runtimes_, std::map<Uuid, DeviceRuntime>(), &RouterStore::runtimesChanged);
}

void RouterStore::stop(const Uuid& id)
{
    endRecordingOf(id);
    if (auto* eng = engine(id))
        eng->stop();
    setStatus(id, DeviceStatus::off());
    setRuntime(id, std::nullopt);
    missingDevices_.erase(id);
    silenceMeters(id);
}

void RouterStore::syncMonitors(const Uuid& id)
{
    const auto cfg = config(id);
    auto* eng = engine(id);
    if (cfg && eng)
        eng->syncMonitors(monitorSpecs(*cfg), [](const std::string& line) { Log::write(line); });
}

void RouterStore::tickLevels()
{
    // A recording cut short is told at once, whether or not a window shows the meters.
    endCutRecordings();
    if (!hasVisibleWindow())
        return;
    for (const auto& [id, eng] : engines_) {
        if (!eng->isRunning())
            continue;
        auto delivery = eng->deliveryLevels();
        publishEntry(
            levels_, id, std::optional(quantised(std::move(delivery.levels))), &RouterStore::levelsChanged);
        publishEntry(peaks_, id, std::optional(std::move(delivery.peak)), &RouterStore::peaksChanged);
        auto monitors = eng->monitorLevels();
        for (auto& [monitor, values] : monitors)
            values = quantised(std::move(values));
        publishEntry(
            monitorLevels_, id, std::optional(std::move(monitors)), &RouterStore::monitorLevelsChanged);
    }
}
