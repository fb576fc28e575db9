/*
 * Tests the listing commands on stepped machines, each installed before the command runs.
 * listVolumes prints only the controls a device has, and setVolume tries each element of a scope
 * and reports what it set and read back. listApps orders processes by code point. captured fails
 * the test on a non-zero status and returns the printed text.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "Audio/SteppedMachine.h"
#include "Diagnostics/DebugList.h"

using audiotest::deviceSpec;
using audiotest::installStepped;

namespace {

// A nullopt volume or mute means the device spec has no such control at all.
SimControlSpec control(
    FourCharCode scope, uint32_t element, std::optional<float> volume, std::optional<bool> mute)
{
    SimControlSpec c;
    c.scope = scope;
    c.element = element;
    c.volume = volume;
    c.mute = mute;
    return c;
}

// Runs a list command into a string. A non-zero status fails the test, but the text is still
// returned for the comparison.
std::string captured(int (*list)(std::ostream&))
{
    std::ostringstream out;
    EXPECT_EQ(list(out), 0);
    return out.str();
}

}

TEST(DebugList, VolumesPrintEveryControlThatCanBeRead)
{
    SimProfile profile;
    SimDeviceSpec full = deviceSpec("full", "Full", { 2 }, { 2 });
    // Full has both scopes with volume and mute, Mute Only has just an input mute, and Channels
    // has just an element-1 output volume.
    full.controls = { control(Scope::output, 0, 0.5f, true), control(Scope::input, 0, 0.125f, false) };
    SimDeviceSpec muteOnly = deviceSpec("mute", "Mute Only", { 1 }, {});
    muteOnly.controls = { control(Scope::input, 0, std::nullopt, false) };
    SimDeviceSpec channels = deviceSpec("chan", "Channels", {}, { 2 });
    channels.controls = { control(Scope::output, 1, 0.7f, std::nullopt) };
    profile.devices = { full, muteOnly, channels, deviceSpec("bare", "Bare", {}, { 2 }) };
    installStepped(profile);

    // Devices come sorted by name, not in profile order. Channels prints nothing, because its only
    // control is on element 1.
    EXPECT_EQ(captured(DebugList::listVolumes),
        "Bare [bare]\n"
        "Channels [chan]\n"
        "Full [full] outvol=0.500 outmute=1 invol=0.125 inmute=0\n"
        "Mute Only [mute] inmute=0\n");
}

TEST(DebugList, SetVolumeScopesAndPerChannelDevices)
{
    auto machine = installStepped();
    struct Case {
        const char* uid;
        float value;
        const char* scopeName;
        std::string out;
        FourCharCode scope;
        uint32_t element; // one that took the value
    };
    // Every case prints elements 0 to 2 in turn with the status of the set and its readback. A
    // refused set shows the same non-zero code and a nil readback.
    const Case cases[] = {
        { "BuiltInMicrophoneDevice", 0.5f, "in",
            "  elem0: set=0 readback=0.500\n"
            "  elem1: set=2003332927 readback=nil\n"
            "  elem2: set=2003332927 readback=nil\n"
            "set in vol=0.5 on Built-in Microphone\n"
            "readback=0.5\n",
            Scope::input, 0 },
        // Only "in" selects the input scope.
        { "USBAudioInterface:0001", 0.125f, "IN",
            "  elem0: set=2003332927 readback=nil\n"
            "  elem1: set=0 readback=0.125\n"
            "  elem2: set=0 readback=0.125\n"
            "set IN vol=0.125 on USB Audio Interface\n"
            "readback=nil\n",
            Scope::output, 2 },
        { "BuiltInSpeakerDevice", 0.75f, "output",
            "  elem0: set=0 readback=0.750\n"
            "  elem1: set=2003332927 readback=nil\n"
            "  elem2: set=2003332927 readback=nil\n"
            "set output vol=0.75 on Built-in Speakers\n"
            "readback=0.75\n",
            Scope::output, 0 },
        // A whole number keeps its ".0", as in every other log.
        { "BuiltInSpeakerDevice", 1.0f, "out",
            "  elem0: set=0 readback=1.000\n"
            "  elem1: set=2003332927 readback=nil\n"
            "  elem2: set=2003332927 readback=nil\n"
            "set out vol=1.0 on Built-in Speakers\n"
            "readback=1.0\n",
            Scope::output, 0 },
    };
    // The final readback line follows element 0. So the per-channel USB device reports nil even
    // though elements 1 and 2 took the value, and its machine check uses element 2.
    for (const auto& c : cases) {
        std::ostringstream out;
        EXPECT_EQ(DebugList::setVolume(out, c.uid, c.value, c.scopeName), 0);
        EXPECT_EQ(out.str(), c.out);
        // An exact float compare is enough, because the value is stored unchanged.
        EXPECT_EQ(machine->volume(c.uid, c.scope, c.element), c.value);
    }
}

TEST(DebugList, SetVolumeLeavesClampingToTheDevice)
{
    auto machine = installStepped();
    std::ostringstream out;
    // 1.5 is passed through as given. The summary repeats 1.5, while the readback shows the
    // device's own 1.0.
    EXPECT_EQ(DebugList::setVolume(out, "BuiltInSpeakerDevice", 1.5f, "out"), 0);
    EXPECT_EQ(out.str(),
        "  elem0: set=0 readback=1.000\n"
        "  elem1: set=2003332927 readback=nil\n"
        "  elem2: set=2003332927 readback=nil\n"
        "set out vol=1.5 on Built-in Speakers\n"
        "readback=1.0\n");
}

TEST(DebugList, ListAppsSortsByCodePoints)
{
    SimProfile profile;
    // Builds a process spec with a chosen pid and activation policy on top of appSpec's defaults.
    auto app = [](int32_t pid, const char* name, const char* policy) {
        SimProcessSpec p = audiotest::appSpec(name);
        p.pid = pid;
        p.activationPolicy = policy;
        return p;
    };
    profile.processes
        = { app(700, "apple", "accessory"), app(701, "Zoom", "regular"), app(702, "Éclair", "other") };
    installStepped(profile);
    const auto text = captured(DebugList::listApps);
    // The fourth name looked for is not among the three profile processes, but its line must still
    // be present and sort first.
    const auto zoom = text.find("\tZoom\n"), apple = text.find("\tapple\n"),
               tavrine = text.find("\tTavrine\n"), eclair = text.find("\tÉclair\n");
    ASSERT_NE(zoom, std::string::npos);
    EXPECT_LT(tavrine, zoom);
    // This is code-point order. "T" (0x54) sorts before "Z" (0x5A), which sorts before lowercase
    // "a" (0x61), and "É" sorts last because its UTF-8 starts with 0xC3.
    EXPECT_LT(zoom, apple);
    EXPECT_LT(apple, eclair);
    // Columns are bundle ID, pid, policy, a boolean and the name, separated by tabs.
    EXPECT_NE(text.find("org.example.apple\t700\taccessory\tfalse\tapple\n"), std::string::npos) << text;
    // The unrecognised policy "other" prints as nil.
    EXPECT_NE(text.find("\t702\tnil\tfalse\tÉclair\n"), std::string::npos) << text;
}
