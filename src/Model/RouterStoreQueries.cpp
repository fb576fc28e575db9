// Read-only questions the editor and the road to audio ask of the store.
#include "Model/RouterStore.h"

#include "Audio/AudioSystem.h"
#include "Audio/MixerCallback.h"
#include "Model/MonitorVolume.h"
#include "Model/UnitGain.h"

#include <algorithm>

namespace {

bool isOutputOnly(const AudioDeviceInfo& d)
{
    return d.outputChannels > 0 && d.inputChannels == 0;
}

bool hasOutputs(const AudioDeviceInfo& d)
{
    return d.outputChannels > 0;
}

bool isLoopbackSink(const AudioDeviceInfo& d)
{
    // Matching on the name alone decides the default sink choice, whether monitors are allowed and
    // the pair limit.
    return d.name.find("BlackHole") != std::string::npos;
}

}

std::optional<VirtualDeviceConfig> RouterStore::config(const Uuid& id) const
{
    auto it = std::ranges::find_if(configs_, [&](const VirtualDeviceConfig& c) { return c.id == id; });
    if (it == configs_.end())
        return std::nullopt;
    return *it;
}

std::string RouterStore::defaultClockUID() const
{
    // Falls back to a fresh system listing while devices_ is still empty.
    const auto candidates = AudioSystem::foreignDevices(devices_.empty() ? AudioSystem::devices() : devices_);
    std::optional<AudioDeviceInfo> defaultOutput;
    if (auto id = AudioSystem::defaultOutputDevice())
        defaultOutput = AudioSystem::deviceInfo(*id);
    // The system may play into one of the program's devices; it still clocks nothing.
    if (defaultOutput && AudioSystem::isOwnDevice(defaultOutput->uid))
        defaultOutput.reset();

    // Preference order: the default output if it is output-only; the first output-only candidate;
    // the default output if it has any outputs; the first candidate with outputs; the first
    // candidate. Example: default headset with 1 in and 2 out, plus a listed speaker with 0 in and
    // 2 out: the speaker wins.
    if (defaultOutput && isOutputOnly(*defaultOutput))
        return defaultOutput->uid;
    if (auto it = std::ranges::find_if(candidates, isOutputOnly); it != candidates.end())
        return it->uid;
    if (defaultOutput && hasOutputs(*defaultOutput))
        return defaultOutput->uid;
    if (candidates.empty())
        return "";
    if (auto it = std::ranges::find_if(candidates, hasOutputs); it != candidates.end())
        return it->uid;
    return candidates.front().uid;
}

std::string RouterStore::defaultSinkUID() const
{
    // A device named after the loopback driver may be the program's own republishing of it.
    const auto list = AudioSystem::foreignDevices(devices_.empty() ? AudioSystem::devices() : devices_);
    const AudioDeviceInfo* best = nullptr;
    // Among loopback sinks, the one with the most input channels wins. On a tie the earlier one
    // stays, because the comparison is strict. Example: 2 ch and 16 ch gives the 16 ch device.
    for (const auto& d : list)
        if (isLoopbackSink(d) && (!best || d.inputChannels > best->inputChannels))
            best = &d;
    if (best)
        return best->uid;
    // Otherwise the first device with both inputs and outputs and transport fourCC("virt"). An
    // empty string means no sink was found.
    for (const auto& d : list)
        if (d.inputChannels > 0 && d.outputChannels > 0 && d.transport == fourCC("virt"))
            return d.uid;
    return "";
}

bool RouterStore::usesMixer(const Uuid& id) const
{
    // mixerMode records the kind of every engine the store holds, and the last kind chosen for a
    // config whose engine was dropped.
    auto mode = mixerMode_.find(id);
    return mode != mixerMode_.end() && mode->second;
}

std::string RouterStore::sinkUID(const VirtualDeviceConfig& cfg) const
{
    return cfg.sinkUID.empty() ? defaultSinkUID() : cfg.sinkUID;
}

RouterStore::EngineKind RouterStore::engineKind(const VirtualDeviceConfig& cfg) const
{
    const auto* sink = listedDevice(sinkUID(cfg));
    // Mixer is chosen only when the sink is in devices_ and has input channels. An unlisted or
    // empty UID yields tap.
    return sink && sink->inputChannels > 0 ? EngineKind::mixer : EngineKind::tap;
}

const AudioDeviceInfo* RouterStore::listedDevice(const std::string& uid) const
{
    auto it = std::ranges::find_if(devices_, [&](const AudioDeviceInfo& d) { return d.uid == uid; });
    return it == devices_.end() ? nullptr : &*it;
}

bool RouterStore::monitorAllowed(const Uuid& id) const
{
    // Monitors are allowed when the device is not in mixer mode or its config is unknown. In mixer
    // mode they need a listed loopback sink.
    if (!usesMixer(id))
        return true;
    const auto cfg = config(id);
    if (!cfg)
        return true;
    const auto* sink = listedDevice(sinkUID(*cfg));
    return sink && isLoopbackSink(*sink);
}

std::vector<MonitorSpec> RouterStore::monitorSpecs(const VirtualDeviceConfig& cfg) const
{
    std::vector<MonitorSpec> specs;
    if (!monitorAllowed(cfg.id))
        return specs;
    // A negative source stays -1 (unrouted). Otherwise parity picks the left (0) or right (1) side
    // of its pair. Example: source 5 is pair 2, right side.
    const auto side = [](int64_t source) { return source < 0 ? -1 : int(source % 2); };
    for (const auto& monitor : cfg.monitors) {
        if (!monitor.enabled)
            continue;
        // The left source decides the pair when set. Example: left -1, right 3 gives pair 1 with
        // sides (-1, 1). A monitor with both sources negative, or whose pair was removed, is
        // skipped.
        const int64_t anchor = monitor.leftSource >= 0 ? monitor.leftSource : monitor.rightSource;
        if (anchor < 0)
            continue;
        const int64_t pairIndex = anchor / 2;
        if (pairIndex >= int64_t(cfg.pairs.size()))
            continue;
        specs.push_back(
            MonitorSpec { monitor.id, monitor.deviceUID, float(MonitorVolume::clamped(monitor.volume)),
                side(monitor.leftSource), side(monitor.rightSource), int(pairIndex) });
    }
    return specs;
}

// Offering more pairs than the mixer holds would only end in an error status.
RouterStore::PairLimit RouterStore::pairLimit(const Uuid& id) const
{
    static_assert(MixerLimits::maxPairs == 4, "the cap's wording names 4 pairs");
    const auto cfg = config(id);
    const auto* sink = cfg ? listedDevice(sinkUID(*cfg)) : nullptr;
    // With no config, an unlisted sink or a sink that is not loopback, the full cap applies and no
    // channel count is reported.
    if (!sink || !isLoopbackSink(*sink))
        return { MixerLimits::maxPairs, std::nullopt, true };
    const int channels = sink->inputChannels;
    // Two input channels per pair, at least 1, and 8 from 16 channels up, then capped. The third
    // field is true when the sink alone reaches the cap. Examples: 6 ch gives 3 pairs and false;
    // 10 ch gives 5, capped to 4, and true; 1 ch gives 1.
    const int pairs = channels >= 16 ? 8 : channels < 2 ? 1 : channels / 2;
    return { std::min(pairs, MixerLimits::maxPairs), channels, pairs >= MixerLimits::maxPairs };
}

int RouterStore::maxPairs(const Uuid& id) const
{
    return pairLimit(id).pairs;
}

std::optional<std::string> RouterStore::aggregateUID(const Uuid& id) const
{
    auto* eng = engine(id);
    // A missing or stopped engine has no aggregate UID.
    if (!eng || !eng->isRunning())
        return std::nullopt;
    return eng->aggregateUID();
}

std::vector<AudioDeviceInfo> RouterStore::outputDevices() const
{
    std::vector<AudioDeviceInfo> list;
    // The program's own devices are rebuilt under new UIDs, and their sound is the program's own.
    for (const auto& d : AudioSystem::foreignDevices(devices_))
        if (hasOutputs(d)
            && std::ranges::none_of(list, [&](const AudioDeviceInfo& e) { return e.uid == d.uid; }))
            list.push_back(d);
    return list;
}

std::vector<AudioDeviceInfo> RouterStore::monitorCandidates() const
{
    return outputDevices();
}

double RouterStore::sourceGain(const Uuid& id, const std::string& key) const
{
    const auto cfg = config(id);
    if (!cfg)
        return 1.0;
    auto gain = cfg->sourceGains.find(key);
    // A missing config or key means unity gain. Stored values pass through UnitGain::clamped.
    return gain == cfg->sourceGains.end() ? 1.0 : UnitGain::clamped(gain->second);
}
