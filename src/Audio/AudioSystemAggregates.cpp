// Aggregate devices, their names and UIDs, and the process-tap descriptions of the engines.
#include "Audio/AudioSystem.h"

#include <cstdlib>
#include <unistd.h>

#include "Audio/CAError.h"
#include "Audio/Log.h"

namespace {

using nlohmann::json;

// Every tap is listed with drift compensation on.
json tapEntries(const std::vector<Uuid>& tapUUIDs)
{
    json taps = json::array();
    for (const auto& uuid : tapUUIDs)
        taps.push_back({ { "uid", uuid.string() }, { "drift", true } });
    return taps;
}

json baseDescription(
    const std::string& name, const std::string& uid, bool isPrivate, const std::string& mainUID, bool drift)
{
    // The common shape of all four descriptions: the main device is master, clock and the only
    // subdevice, and the aggregate is not stacked.
    return {
        { "name", name },
        { "uid", uid },
        { "private", isPrivate },
        { "stacked", false },
        { "master", mainUID },
        { "clock", mainUID },
        { "subdevices", json::array({ { { "uid", mainUID }, { "drift", drift } } }) },
    };
}

// Taps of the public and mixer aggregates: the key is left out when there are none.
json withOptionalTaps(json description, const std::vector<Uuid>& tapUUIDs)
{
    if (!tapUUIDs.empty())
        description["taps"] = tapEntries(tapUUIDs);
    // Set even when there are no taps.
    description["tapautostart"] = true;
    return description;
}

ObjectID create(const json& description, const char* step)
{
    ObjectID id = kUnknownObject;
    const OSStatus status = hardware().createAggregateDevice(description, &id);
    // A success status that comes with no object id also throws, carrying that status and the step
    // name.
    if (status != HwStatus::ok || id == kUnknownObject)
        throw CAError::status(status, step);
    return id;
}

std::string listText(const std::vector<ObjectID>& ids)
{
    // For example {12, 40} gives "[12, 40]", and an empty list gives "[]".
    std::string text = "[";
    for (size_t i = 0; i < ids.size(); ++i)
        text += (i ? ", " : "") + std::to_string(ids[i]);
    return text + "]";
}

// With exclusive false the processes are the ones tapped. With exclusive true they are the ones
// left out of a whole-system tap. Each call draws a new UUID, and mute maps to 1 or 0.
TapDescription tapDescription(
    const std::vector<ObjectID>& processes, bool exclusive, const std::string& name, bool mute)
{
    TapDescription d;
    d.processes = processes;
    d.exclusive = exclusive;
    d.name = name;
    d.uuid = Uuid::random().string();
    d.isPrivate = false;
    d.muteBehavior = mute ? 1 : 0;
    // Our hardware layer has no process-restore setting to switch off; it stays as the layer sets it.
    d.processRestoreOff = false;
    return d;
}

}

namespace AudioSystem {

json tapAggregateDescription(const std::string& name, const std::string& uid,
    const std::string& clockDeviceUID, const std::vector<Uuid>& tapUUIDs)
{
    // Public aggregate that drifts on the clock device, with the taps key only when there are
    // taps.
    return withOptionalTaps(baseDescription(name, uid, false, clockDeviceUID, true), tapUUIDs);
}

json passthroughAggregateDescription(
    const std::string& name, const std::string& uid, const std::string& deviceUID)
{
    // Public, with no taps, no drift and no tapautostart key.
    return baseDescription(name, uid, false, deviceUID, false);
}

json mixerAggregateDescription(
    const std::string& uid, const std::string& sinkUID, const std::vector<Uuid>& tapUUIDs)
{
    // Private, always under the fixed mixer name.
    return withOptionalTaps(baseDescription(mixerAggregateName, uid, true, sinkUID, true), tapUUIDs);
}

json monitorAggregateDescription(const std::string& name, const std::string& uid,
    const std::string& deviceUID, const std::vector<Uuid>& tapUUIDs)
{
    // Unlike the other two tap aggregates, the taps key is always present, even when the list is
    // empty.
    json description = baseDescription(name, uid, true, deviceUID, true);
    description["taps"] = tapEntries(tapUUIDs);
    description["tapautostart"] = true;
    return description;
}

ObjectID createAggregate(const std::string& name, const std::string& uid, const std::string& clockDeviceUID,
    const std::vector<Uuid>& tapUUIDs)
{
    return create(tapAggregateDescription(name, uid, clockDeviceUID, tapUUIDs), "创建聚合设备");
}

ObjectID createPassthroughAggregate(
    const std::string& name, const std::string& uid, const std::string& deviceUID)
{
    return create(passthroughAggregateDescription(name, uid, deviceUID), "创建公开聚合设备");
}

ObjectID createMonitorAggregate(const std::string& name, const std::string& uid, const std::string& deviceUID,
    const std::vector<Uuid>& tapUUIDs)
{
    return create(monitorAggregateDescription(name, uid, deviceUID, tapUUIDs), "创建监听聚合设备");
}

std::vector<std::string> sweepOrphanAggregates(const std::string& prefix)
{
    std::vector<std::string> swept;
    // Only devices that pass devices()' channel filter are seen. Each match is destroyed and
    // recorded whatever the destroy call returns.
    for (const auto& d : devices()) {
        if (!d.uid.starts_with(prefix))
            continue;
        hardware().destroyAggregateDevice(d.id);
        swept.push_back(d.uid);
    }
    return swept;
}

std::string seed8(const std::string& seed)
{
    // Eight characters, not bytes: never cut a multi-byte character in half.
    size_t end = 0;
    // Each outer step moves past one lead byte and then past any UTF-8 continuation bytes
    // (10xxxxxx). For example, "abcdefghij" gives "abcdefgh", and a 2-byte 'é' in the first eight
    // characters adds one byte to the cut.
    for (int count = 0; end < seed.size() && count < 8; ++count)
        do
            ++end;
        while (end < seed.size() && (uint8_t(seed[end]) & 0xC0) == 0x80);
    return seed.substr(0, end);
}

bool isOwnDevice(const std::string& uid)
{
    // The mixer and monitor prefixes both begin with the public prefix, so this single check
    // covers all three kinds plus the legacy prefix.
    return uid.starts_with(publicPrefix) || uid.starts_with(legacyPrefix);
}

std::optional<AudioDeviceInfo> foreignDevice(const std::string& uid)
{
    // The program's own devices are never looked up.
    if (isOwnDevice(uid))
        return std::nullopt;
    return device(uid);
}

std::vector<AudioDeviceInfo> foreignDevices(std::vector<AudioDeviceInfo> list)
{
    std::erase_if(list, [](const AudioDeviceInfo& d) { return isOwnDevice(d.uid); });
    return list;
}

std::string rand6()
{
    return Uuid::random().string().substr(0, 6);
}

std::string publicAggregateUID(const std::string& seed)
{
    // The random part changes on every call, so the same seed never reproduces an earlier UID. For
    // example, seed "studio-main" gives the public prefix, "studio-m", "-" and six random
    // characters.
    return publicPrefix + seed8(seed) + "-" + rand6();
}

std::string mixerAggregateUID(const std::string& seed)
{
    return mixerPrefix + seed8(seed) + "-" + rand6();
}

std::string monitorAggregateUID(const Uuid& monitorID)
{
    // Unlike the other two UIDs this one is deterministic: the same monitor ID always gives the
    // same UID.
    return monitorPrefix + monitorID.string().substr(0, 10);
}

std::string tapName(const std::string& deviceName, const std::string& suffix)
{
    return "Tavrine · " + deviceName + " · " + suffix;
}

std::vector<ObjectID> wholeSystemExclusions()
{
    std::vector<ObjectID> excluded;
    const char* keepSelf = std::getenv("QUILDER_NO_SELF_EXCLUDE");
    // Any other value, or an unset variable, excludes the program's own process. If that process
    // is not among the audio processes, the list stays empty. The log line is written either way.
    if (!(keepSelf && std::string(keepSelf) == "1"))
        if (auto own = processObject(int32_t(getpid())))
            excluded.push_back(*own);
    Log::write("global tap excluded=" + listText(excluded));
    return excluded;
}

TapDescription processTapDescription(
    const std::vector<ObjectID>& processes, const std::string& name, bool mute)
{
    // The processes are captured.
    return tapDescription(processes, false, name, mute);
}

TapDescription wholeSystemTapDescription(
    const std::vector<ObjectID>& excluded, const std::string& name, bool mute)
{
    // The processes are excluded from a whole-system capture.
    return tapDescription(excluded, true, name, mute);
}

}
