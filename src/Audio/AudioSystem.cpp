/*
 * Reads the system's audio devices, its audio processes and the default output's volume through
 * the CA property helpers, and turns those reads into AudioDeviceInfo and AudioProcessInfo values.
 * devices() builds the base list, and device() and inputDevices() filter it, so each call queries
 * the hardware again. processes() gives each process the running application's name if there is
 * one, else its bundle ID, else its PID. The volume functions act on the default output device's
 * volume element 0 and fall back to elements 1 and 2.
 */
#include "Audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "Audio/CA.h"
#include "Audio/NaturalOrder.h"
#include "Platform/RunningApplications.h"

namespace {

// System and device property addresses, all in global scope at element 0. Each selector is the
// four-character code shown.
constexpr PropertyAddress deviceList { fourCC("dev#"), Scope::global, 0 };
constexpr PropertyAddress processList { fourCC("prs#"), Scope::global, 0 };
constexpr PropertyAddress defaultOutput { fourCC("dOut"), Scope::global, 0 };
constexpr PropertyAddress deviceUID { fourCC("uid "), Scope::global, 0 };
constexpr PropertyAddress deviceName { fourCC("lnam"), Scope::global, 0 };
constexpr PropertyAddress transportType { fourCC("tran"), Scope::global, 0 };
constexpr PropertyAddress processPID { fourCC("ppid"), Scope::global, 0 };
constexpr PropertyAddress processRunning { fourCC("pir?"), Scope::global, 0 };
constexpr PropertyAddress processBundleID { fourCC("pbid"), Scope::global, 0 };

// Output-scope volume address. Element 0 is tried first, and elements 1 and 2 are the per-channel
// fallback in setSystemOutputVolume.
PropertyAddress outputVolume(uint32_t element)
{
    return { fourCC("volm"), Scope::output, element };
}

std::optional<std::string> runningApplicationName(int32_t pid)
{
    auto app = runningApplications().application(pid);
    // An empty localized name counts as no name, so processes() falls back to the bundle ID or the
    // PID.
    if (!app || app->localizedName.empty())
        return std::nullopt;
    return app->localizedName;
}

bool hasChannels(const AudioDeviceInfo& d)
{
    // devices() uses this to drop devices that have no channels in either scope.
    return d.inputChannels > 0 || d.outputChannels > 0;
}

}

namespace AudioSystem {

std::optional<AudioDeviceInfo> deviceInfo(ObjectID id)
{
    // The UID and the name must both be readable, or the device gives no value. A missing
    // transport becomes 0, and an unreadable channel count becomes 0.
    AudioDeviceInfo info;
    info.id = id;
    auto uid = CA::readString(id, deviceUID);
    if (!uid)
        return std::nullopt;
    auto name = CA::readString(id, deviceName);
    if (!name)
        return std::nullopt;
    info.uid = std::move(*uid);
    info.name = std::move(*name);
    info.transport = CA::readIfPresent<FourCharCode>(id, transportType).value_or(0);
    info.inputChannels = CA::channelCount(id, Scope::input);
    info.outputChannels = CA::channelCount(id, Scope::output);
    return info;
}

std::vector<AudioDeviceInfo> devices()
{
    std::vector<AudioDeviceInfo> result;
    // Each call rereads the device list. The stable sort keeps device-list order among names that
    // naturalLess treats as equal.
    for (ObjectID id : CA::readObjectList(kSystemObject, deviceList))
        if (auto info = deviceInfo(id); info && hasChannels(*info))
            result.push_back(std::move(*info));
    std::stable_sort(result.begin(), result.end(),
        [](const AudioDeviceInfo& a, const AudioDeviceInfo& b) { return naturalLess(a.name, b.name); });
    return result;
}

std::optional<AudioDeviceInfo> device(const std::string& uid)
{
    // The full list is rebuilt on every call, so only devices that pass the channel filter can be
    // found. If two devices share a UID, the first in name order wins.
    for (auto& d : devices())
        if (d.uid == uid)
            return std::move(d);
    return std::nullopt;
}

std::optional<ObjectID> defaultOutputDevice()
{
    auto id = CA::readIfPresent<ObjectID>(kSystemObject, defaultOutput);
    // An unknown object id counts as no default device.
    if (!id || *id == kUnknownObject)
        return std::nullopt;
    return id;
}

std::vector<AudioDeviceInfo> inputDevices()
{
    auto list = devices();
    // Drops devices with no input channels, devices whose transport is the "grup" code, and
    // devices whose name contains the fixed substring.
    std::erase_if(list, [](const AudioDeviceInfo& d) {
        return d.inputChannels <= 0 || d.transport == fourCC("grup")
            || d.name.find("BlackHole") != std::string::npos;
    });
    return list;
}

std::vector<AudioProcessInfo> processes()
{
    std::vector<AudioProcessInfo> result;
    for (ObjectID object : CA::readObjectList(kSystemObject, processList)) {
        const auto pid = CA::readIfPresent<int32_t>(object, processPID);
        // Entries with no readable PID, or a PID of 0 or below, are skipped.
        if (!pid || *pid < 1)
            continue;
        AudioProcessInfo info;
        info.objectID = object;
        info.pid = *pid;
        // A missing running flag counts as not running.
        info.isRunning = CA::readIfPresent<uint32_t>(object, processRunning).value_or(0) != 0;
        info.bundleID = CA::readString(object, processBundleID).value_or("");
        // Name fallback: the application name, then the bundle ID, then for example "PID 412".
        if (auto appName = runningApplicationName(info.pid))
            info.name = std::move(*appName);
        else if (!info.bundleID.empty())
            info.name = info.bundleID;
        else
            info.name = "PID " + std::to_string(info.pid);
        result.push_back(std::move(info));
    }
    return result;
}

std::optional<ObjectID> processObject(int32_t pid)
{
    // Rereads every process; the first entry with the PID wins.
    for (const auto& p : processes())
        if (p.pid == pid)
            return p.objectID;
    return std::nullopt;
}

std::optional<float> systemOutputVolume()
{
    const auto device = defaultOutputDevice();
    if (!device)
        return std::nullopt;
    // A device that is just waking up can fail the first read.
    if (auto volume = CA::read<float>(*device, outputVolume(0)))
        return volume;
    // A single retry. A second failure gives no value.
    return CA::read<float>(*device, outputVolume(0));
}

bool setSystemOutputVolume(float volume)
{
    const auto device = defaultOutputDevice();
    if (!device)
        return false;
    // NaN becomes 1; otherwise the value is clamped, for example 1.4 to 1 and -0.2 to 0.
    const float v = std::isnan(volume) ? 1.0f : std::max(std::min(volume, 1.0f), 0.0f);
    if (CA::write(*device, outputVolume(0), v) == HwStatus::ok)
        return true;
    // No master control: set the two channels instead.
    if (CA::write(*device, outputVolume(1), v) != HwStatus::ok)
        return false;
    // Only the element 1 write decides the result. The result of this write is ignored.
    CA::write(*device, outputVolume(2), v);
    return true;
}

}
