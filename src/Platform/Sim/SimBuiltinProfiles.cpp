// The built-in machines: the default one and variants for the situations the program must handle.
#include "Platform/Sim/SimProfile.h"

#include <algorithm>

namespace {

// Builds a control on the given scope and element with a starting volume; mute is set to false
// only with withMute, otherwise it is left at the spec's default, as usbInterface needs.
SimControlSpec volumeControl(FourCharCode scope, uint32_t element, float volume, bool withMute = true)
{
    SimControlSpec c;
    c.scope = scope;
    c.element = element;
    c.volume = volume;
    if (withMute)
        c.mute = false;
    return c;
}

SimDeviceSpec speakers()
{
    SimDeviceSpec d;
    d.uid = "BuiltInSpeakerDevice";
    d.name = "Built-in Speakers";
    d.outputStreams = { 2 };
    d.controls = { volumeControl(Scope::output, 0, 0.5f) };
    return d;
}

SimDeviceSpec microphone()
{
    SimDeviceSpec d;
    d.uid = "BuiltInMicrophoneDevice";
    d.name = "Built-in Microphone";
    d.inputStreams = { 1 };
    d.controls = { volumeControl(Scope::input, 0, 0.8f) };
    d.inputSignal = SimSignalSpec::tone(1000, 0.1f);
    return d;
}

SimDeviceSpec loopback(uint32_t channels)
{
    return SimProfile::loopbackDevice(channels);
}

// Only per-channel output volumes, as many interfaces have.
SimDeviceSpec usbInterface()
{
    // The volume controls sit on elements 1 and 2, one per channel, with none on element 0 and no
    // mute.
    SimDeviceSpec d;
    d.uid = "USBAudioInterface:0001";
    d.name = "USB Audio Interface";
    d.transport = fourCC("usb ");
    d.inputStreams = { 2 };
    d.outputStreams = { 2 };
    d.controls
        = { volumeControl(Scope::output, 1, 0.7f, false), volumeControl(Scope::output, 2, 0.7f, false) };
    d.inputSignal = SimSignalSpec::tone(660, 0.2f);
    return d;
}

SimProcessSpec app(
    int32_t pid, const std::string& name, const std::string& bundleID, bool playing, double frequency)
{
    SimProcessSpec p;
    p.pid = pid;
    p.name = name;
    p.bundleID = bundleID;
    // The paths come from the name: Tunes gives /Applications/Tunes.app and
    // /Applications/Tunes.app/Contents/MacOS/Tunes.
    p.bundlePath = "/Applications/" + name + ".app";
    p.executablePath = p.bundlePath + "/Contents/MacOS/" + name;
    p.playing = playing;
    p.signal = SimSignalSpec::tone(frequency, 0.3f);
    return p;
}

std::vector<SimProcessSpec> applications()
{
    std::vector<SimProcessSpec> list = {
        app(501, "Tunes", "org.example.Tunes", true, 440),
        app(502, "Chatter", "org.example.Chatter", true, 880),
        app(503, "Notepad", "org.example.Notepad", false, 523.25),
    };
    // A helper inside an application bundle counts as its host application.
    SimProcessSpec helper = app(504, "Chatter Helper", "org.example.Chatter.helper", false, 330);
    // The helper's bundle sits inside Chatter.app's Frameworks folder, so its path starts with the
    // host bundle's path; both paths are rebuilt because app() derived them from the helper's own
    // name.
    helper.bundlePath = "/Applications/Chatter.app/Contents/Frameworks/Chatter Helper.app";
    helper.executablePath = helper.bundlePath + "/Contents/MacOS/Chatter Helper";
    helper.activationPolicy = "prohibited";
    list.push_back(helper);
    // A background daemon: no bundle, no running application.
    SimProcessSpec daemon;
    // Only the pid and executable path are set and application is false; the name, bundle ID and
    // bundle path stay at their defaults.
    daemon.pid = 412;
    daemon.executablePath = "/usr/libexec/audiohelperd";
    daemon.application = false;
    list.push_back(daemon);
    return list;
}

SimProfile base(const std::string& name)
{
    SimProfile p;
    p.name = name;
    // Every profile starts from these four devices, with the speakers as default output and the
    // five processes; the variants below only add, remove or repoint.
    p.devices = { speakers(), microphone(), loopback(2), usbInterface() };
    p.defaultOutput = "BuiltInSpeakerDevice";
    p.processes = applications();
    return p;
}

void removeDevice(SimProfile& p, const std::string& uid)
{
    // Removes every device with that uid; a uid that is not present leaves the list unchanged.
    std::erase_if(p.devices, [&](const SimDeviceSpec& d) { return d.uid == uid; });
}

}

SimDeviceSpec SimProfile::loopbackDevice(uint32_t channels)
{
    SimDeviceSpec d;
    // The channel count is part of the uid and the name, so the 2- and 16-channel loopbacks have
    // distinct uids and can coexist.
    d.uid = "BlackHole" + std::to_string(channels) + "ch_UID";
    d.name = "BlackHole " + std::to_string(channels) + "ch";
    d.transport = fourCC("virt");
    d.inputStreams = { channels };
    d.outputStreams = { channels };
    d.loopback = true;
    d.controls = { volumeControl(Scope::output, 0, 1.0f) };
    return d;
}

std::vector<std::string> SimProfile::builtinNames()
{
    // Each name here is one that builtin() accepts, so the two lists must be kept in step.
    return { "default", "no-loopback", "blackhole-16ch", "no-output-only", "fixtures" };
}

std::optional<SimProfile> SimProfile::builtin(const std::string& name)
{
    if (name == "default")
        return base(name);
    if (name == "no-loopback") {
        SimProfile p = base(name);
        // The uid is taken from loopback(2), so it cannot drift from the device that base added.
        removeDevice(p, loopback(2).uid);
        return p;
    }
    if (name == "blackhole-16ch") {
        SimProfile p = base(name);
        // Added alongside the 2-channel loopback, which stays.
        p.devices.push_back(loopback(16));
        return p;
    }
    if (name == "no-output-only") {
        // Every output device also has inputs, so the default output is the USB interface.
        SimProfile p = base(name);
        removeDevice(p, "BuiltInSpeakerDevice");
        // defaultOutput named the removed speakers, so it must be repointed to a device that still
        // exists.
        p.defaultOutput = usbInterface().uid;
        return p;
    }
    if (name == "fixtures") {
        // The devices the developer probes name.
        SimProfile p = base(name);
        // Adds two USB devices: an output-only channel with full volume and a mute, and a
        // two-channel input with a tone at 220 and no controls.
        SimDeviceSpec channel;
        channel.uid = "Monster-Channel-UID";
        channel.name = "Monster Channel";
        channel.transport = fourCC("usb ");
        channel.outputStreams = { 2 };
        channel.controls = { volumeControl(Scope::output, 0, 1.0f) };
        SimDeviceSpec mic;
        mic.uid = "Monster-Mic-UID";
        mic.name = "Monster Mic";
        mic.transport = fourCC("usb ");
        mic.inputStreams = { 2 };
        mic.inputSignal = SimSignalSpec::tone(220, 0.2f);
        p.devices.push_back(channel);
        p.devices.push_back(mic);
        return p;
    }
    // Any other name, including an empty one, gives nothing.
    return std::nullopt;
}
