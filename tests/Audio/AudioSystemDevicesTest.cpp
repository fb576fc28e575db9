/*
 * Checks how AudioSystem lists and looks up devices on a stepped simulated machine: the order of
 * the lists, channel counts summed over streams, what the input list leaves out, and what each
 * lookup returns when a property read fails. The CA stream and channel queries are checked the
 * same way. Failures are injected per property selector and object before the call under test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Audio/AudioSystem.h"
#include "Audio/CA.h"
#include "SteppedMachine.h"

using audiotest::deviceSpec;
using audiotest::installStepped;

namespace {

// Device names in list order, so that a whole list can be compared with a single EXPECT.
std::vector<std::string> names(const std::vector<AudioDeviceInfo>& list)
{
    std::vector<std::string> result;
    for (const auto& d : list)
        result.push_back(d.name);
    return result;
}

}

TEST(AudioSystemDevices, DefaultMachineInNameOrderWithChannelsAndTransport)
{
    auto machine = installStepped();
    const auto list = AudioSystem::devices();
    ASSERT_EQ(list.size(), 4u);
    // The default profile's four devices in name order. Each entry gives id, uid, name, input
    // channels, output channels and transport, in that order.
    const AudioDeviceInfo expected[] = {
        { machine->deviceID("BlackHole2ch_UID"), "BlackHole2ch_UID", "BlackHole 2ch", 2, 2, fourCC("virt") },
        { machine->deviceID("BuiltInMicrophoneDevice"), "BuiltInMicrophoneDevice", "Built-in Microphone", 1,
            0, fourCC("bltn") },
        { machine->deviceID("BuiltInSpeakerDevice"), "BuiltInSpeakerDevice", "Built-in Speakers", 0, 2,
            fourCC("bltn") },
        { machine->deviceID("USBAudioInterface:0001"), "USBAudioInterface:0001", "USB Audio Interface", 2, 2,
            fourCC("usb ") },
    };
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i], expected[i]) << i;
}

TEST(AudioSystemDevices, NaturalCaseInsensitiveStableOrder)
{
    SimProfile profile;
    profile.devices = {
        deviceSpec("s10", "Speaker 10", {}, { 2 }),
        deviceSpec("s2", "Speaker 2", {}, { 2 }),
        deviceSpec("lower", "speaker 2", {}, { 2 }),
        deviceSpec("a", "apple", { 1 }, {}),
        deviceSpec("Z", "Zoom Audio", { 1 }, {}),
        deviceSpec("multi", "Multi", { 1, 2 }, { 2, 4 }),
    };
    installStepped(profile);
    const auto list = AudioSystem::devices();
    // Names sort without regard to case, so apple comes before Multi. Digits compare as numbers,
    // so Speaker 2 comes before Speaker 10.
    EXPECT_EQ(names(list),
        (std::vector<std::string> {
            "apple", "Multi", "Speaker 2", "speaker 2", "Speaker 10", "Zoom Audio" }));
    // Equal names keep the device list's order.
    EXPECT_EQ(list[2].uid, "s2");
    EXPECT_EQ(list[3].uid, "lower");
    // Channels are summed over every stream of a scope.
    EXPECT_EQ(list[1].inputChannels, 3);
    // Output streams of 2 and 4 give 6, just as input streams of 1 and 2 gave 3 above.
    EXPECT_EQ(list[1].outputChannels, 6);
}

TEST(AudioSystemDevices, DeviceWithoutChannelsIsOnlyFoundById)
{
    SimProfile profile = *SimProfile::builtin("default");
    profile.devices.push_back(deviceSpec("empty-uid", "Empty", {}, {}));
    auto machine = installStepped(profile);
    const ObjectID empty = machine->deviceID("empty-uid");
    ASSERT_NE(empty, 0u);

    // A device with no channels in either scope is left out of both lists and of lookup by UID.
    // deviceInfo by ID still describes it, with zero channels and the transport deviceSpec gives
    // when none is named.
    for (const auto& list : { AudioSystem::devices(), AudioSystem::inputDevices() })
        EXPECT_TRUE(
            std::none_of(list.begin(), list.end(), [](const auto& d) { return d.uid == "empty-uid"; }));
    EXPECT_FALSE(AudioSystem::device("empty-uid"));
    const auto info = AudioSystem::deviceInfo(empty);
    ASSERT_TRUE(info);
    EXPECT_EQ(*info, (AudioDeviceInfo { empty, "empty-uid", "Empty", 0, 0, fourCC("bltn") }));

    EXPECT_EQ(AudioSystem::device("BuiltInSpeakerDevice")->name, "Built-in Speakers");
    EXPECT_FALSE(AudioSystem::device("builtinspeakerdevice")); // exact match only
    // An ID with no object behind it gives no info rather than throwing.
    EXPECT_FALSE(AudioSystem::deviceInfo(987654));
}

TEST(AudioSystemDevices, InputDevicesLeaveOutLoopbacksAggregatesAndOutputs)
{
    SimProfile profile = *SimProfile::builtin("blackhole-16ch");
    profile.devices.push_back(deviceSpec("mic2", "Studio Mic 2", { 2 }, {}, fourCC("usb ")));
    profile.devices.push_back(deviceSpec("mic10", "Studio Mic 10", { 2 }, {}, fourCC("usb ")));
    profile.devices.push_back(deviceSpec("lower", "my blackhole", { 2 }, {}, fourCC("virt")));
    installStepped(profile);
    AudioSystem::createPassthroughAggregate("Meeting", "Quilder-agg-1", "USBAudioInterface:0001");

    // The input list keeps devices that have inputs, still in natural name order. It drops the
    // profile's two loopback devices, the aggregate and output-only devices, but it keeps the
    // added lower-case virtual device.
    EXPECT_EQ(names(AudioSystem::inputDevices()),
        (std::vector<std::string> {
            "Built-in Microphone", "my blackhole", "Studio Mic 2", "Studio Mic 10", "USB Audio Interface" }));
    // The aggregate with inputs and both loopbacks are still devices.
    const auto all = names(AudioSystem::devices());
    for (const char* name : { "Meeting", "BlackHole 2ch", "BlackHole 16ch" })
        EXPECT_NE(std::find(all.begin(), all.end(), name), all.end()) << name;
}

TEST(AudioSystemDevices, UnreadableFieldsFallBack)
{
    auto machine = installStepped();
    const ObjectID usb = machine->deviceID("USBAudioInterface:0001");

    machine->injectFailure(
        { SimFailure::Operation::propertyRead, HwStatus::unspecified, fourCC("tran"), usb, 1 });
    // One failed transport read gives transport 0 and the fallback label, while the rest of the
    // info still comes back.
    auto info = AudioSystem::deviceInfo(usb);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->transport, 0u);
    EXPECT_EQ(info->transportLabel(), "其他");

    machine->injectFailure(
        { SimFailure::Operation::propertyRead, HwStatus::unspecified, fourCC("slay"), usb, 1 });
    // A failed slay read leaves zero input channels rather than a missing device.
    EXPECT_EQ(AudioSystem::deviceInfo(usb)->inputChannels, 0);

    // A device whose name cannot be read is in no list.
    machine->injectFailure(
        { SimFailure::Operation::propertyRead, HwStatus::unspecified, fourCC("lnam"), usb, -1 });
    // With the name unreadable, every lookup loses the device: by ID, by UID and in the list,
    // which drops from four entries to three.
    EXPECT_FALSE(AudioSystem::deviceInfo(usb));
    EXPECT_FALSE(AudioSystem::device("USBAudioInterface:0001"));
    EXPECT_EQ(AudioSystem::devices().size(), 3u);
    // clearFailures removes the name failure, so only the device-list failure applies below.
    machine->clearFailures();

    // The device list itself unreadable: nothing, and no throw.
    machine->injectFailure(
        { SimFailure::Operation::propertyRead, HwStatus::unspecified, fourCC("dev#"), 0, 1 });
    EXPECT_TRUE(AudioSystem::devices().empty());
}

TEST(CAQueries, StreamsFormatsAndChannelCounts)
{
    SimProfile profile;
    profile.devices = { deviceSpec("multi", "Multi", { 1, 2 }, { 4 }) };
    // A rate other than a common default shows that the stream format reports the device's nominal
    // rate.
    profile.devices[0].nominalRate = 44100;
    auto machine = installStepped(profile);
    const ObjectID multi = machine->deviceID("multi");

    EXPECT_EQ(CA::channelCount(multi, Scope::input), 3);
    EXPECT_EQ(CA::channelCount(multi, Scope::output), 4);
    // Global scope has no streams, so it counts zero channels, as an unknown object ID does.
    EXPECT_EQ(CA::channelCount(multi, Scope::global), 0);
    EXPECT_EQ(CA::channelCount(424242, Scope::input), 0);

    const auto inStream = CA::firstStream(multi, Scope::input);
    const auto outStream = CA::firstStream(multi, Scope::output);
    ASSERT_TRUE(inStream && outStream);
    // The first input stream is the one-channel stream, so its format shows 1 channel at 32 bits.
    // The output stream is a different object with all 4 channels.
    EXPECT_NE(*inStream, *outStream);
    const auto format = CA::streamFormat(*inStream);
    ASSERT_TRUE(format);
    EXPECT_EQ(format->sampleRate, 44100);
    EXPECT_EQ(format->channelsPerFrame, 1u);
    EXPECT_EQ(format->bitsPerChannel, 32u);
    EXPECT_EQ(CA::streamFormat(*outStream)->channelsPerFrame, 4u);

    EXPECT_FALSE(CA::streamFormat(multi)); // a device has no virtual format
    EXPECT_FALSE(CA::firstStream(424242, Scope::input));
    EXPECT_FALSE(CA::firstStream(multi, Scope::global));

    machine->injectFailure(
        { SimFailure::Operation::propertyRead, HwStatus::unspecified, fourCC("stm#"), multi, 1 });
    // A failed stream-list read on the device makes firstStream empty. The sfmt failure below
    // makes streamFormat empty even for the stream found earlier.
    EXPECT_FALSE(CA::firstStream(multi, Scope::input));
    machine->injectFailure(
        { SimFailure::Operation::propertyRead, HwStatus::unspecified, fourCC("sfmt"), 0, 1 });
    EXPECT_FALSE(CA::streamFormat(*inStream));
}
