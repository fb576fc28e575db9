// System-wide hardware access: devices, audio processes, the system output volume, and the
// aggregate devices and process taps the engines create. Queries never throw; only the creation
// of hardware objects throws CAError.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Audio/AudioDeviceInfo.h"
#include "Audio/AudioProcessInfo.h"
#include "Platform/HardwareLayer.h"
#include "Platform/Uuid.h"

namespace AudioSystem {

// Every device with a readable UID and name and at least one channel, in natural name order.
std::vector<AudioDeviceInfo> devices();
std::optional<AudioDeviceInfo> device(const std::string& uid);
// One device read like devices(), without the channel filter.
std::optional<AudioDeviceInfo> deviceInfo(ObjectID id);
std::optional<ObjectID> defaultOutputDevice();
// Hardware inputs offered as sources: no aggregates, no loopback devices.
std::vector<AudioDeviceInfo> inputDevices();

std::vector<AudioProcessInfo> processes();
std::optional<ObjectID> processObject(int32_t pid);

std::optional<float> systemOutputVolume();
// Clamped to 0...1 (not a number: 1); whether the device accepted it.
bool setSystemOutputVolume(float volume);

// ---- Aggregate devices (each throws CAError when the device cannot be made).

// Public aggregate of a clock device and taps (tap engine).
ObjectID createAggregate(const std::string& name, const std::string& uid, const std::string& clockDeviceUID,
    const std::vector<Uuid>& tapUUIDs);
// Public aggregate republishing one device under another name (mixer engine).
ObjectID createPassthroughAggregate(
    const std::string& name, const std::string& uid, const std::string& deviceUID);
// Private aggregate of an output device and taps (tap monitors).
ObjectID createMonitorAggregate(const std::string& name, const std::string& uid, const std::string& deviceUID,
    const std::vector<Uuid>& tapUUIDs);
// Destroys every device whose UID begins with the prefix; their UIDs in device-list order.
std::vector<std::string> sweepOrphanAggregates(const std::string& prefix);

// The descriptions handed to the hardware layer.
nlohmann::json tapAggregateDescription(const std::string& name, const std::string& uid,
    const std::string& clockDeviceUID, const std::vector<Uuid>& tapUUIDs);
nlohmann::json passthroughAggregateDescription(
    const std::string& name, const std::string& uid, const std::string& deviceUID);
nlohmann::json mixerAggregateDescription(
    const std::string& uid, const std::string& sinkUID, const std::vector<Uuid>& tapUUIDs);
nlohmann::json monitorAggregateDescription(const std::string& name, const std::string& uid,
    const std::string& deviceUID, const std::vector<Uuid>& tapUUIDs);

// ---- Names and UIDs of what the engines create.

inline constexpr const char* publicPrefix = "Quilder-";
inline constexpr const char* mixerPrefix = "Quilder-Mix-";
inline constexpr const char* monitorPrefix = "Quilder-Mon-";
// Earlier versions began their devices' UIDs with this; what they left behind is ours as well.
inline constexpr const char* legacyPrefix = "Tavrine-";
inline constexpr const char* mixerAggregateName = "Tavrine Mixer";
inline constexpr const char* monitorAggregateName = "Tavrine Monitor";

// Whether the UID names a device this program makes (public, mixer or monitor aggregate), of this
// version or an earlier one. Such a device is never a clock, sink or monitor of another: its UID
// changes with every rebuild, and its sound is the program's own.
bool isOwnDevice(const std::string& uid);
// The present device with that UID unless it is one of the program's own.
std::optional<AudioDeviceInfo> foreignDevice(const std::string& uid);
// The list without the program's own devices, in its order.
std::vector<AudioDeviceInfo> foreignDevices(std::vector<AudioDeviceInfo> list);

// First eight characters of the seed (all of a shorter one).
std::string seed8(const std::string& seed);
// First six characters of a fresh random UUID, drawn anew on every call.
std::string rand6();
std::string publicAggregateUID(const std::string& seed);
std::string mixerAggregateUID(const std::string& seed);
std::string monitorAggregateUID(const Uuid& monitorID);
// "Tavrine · <device name> · <suffix>" (suffix: a source key, or the start of a pair id).
std::string tapName(const std::string& deviceName, const std::string& suffix);

// ---- Process-tap descriptions.

// Processes a whole-system tap leaves out: the program's own process object, unless
// QUILDER_NO_SELF_EXCLUDE is exactly "1". Logs "global tap excluded=[...]".
std::vector<ObjectID> wholeSystemExclusions();
// Stereo mixdown of the given processes, with a fresh UUID.
TapDescription processTapDescription(
    const std::vector<ObjectID>& processes, const std::string& name, bool mute);
// Stereo whole-system tap that leaves out the given processes, with a fresh UUID.
TapDescription wholeSystemTapDescription(
    const std::vector<ObjectID>& excluded, const std::string& name, bool mute);

}
