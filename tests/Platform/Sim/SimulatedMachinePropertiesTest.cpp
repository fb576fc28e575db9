// The object model as the audio layer reads it: devices, streams, processes and volumes.
#include <gtest/gtest.h>

#include <unistd.h>

#include "SimTestSupport.h"

using namespace simtest;

namespace {

// One device as the audio layer sees it: its uid and lnam strings, its tran transport code, and
// its channel counts per scope.
struct DeviceView {
    std::string uid, name;
    uint32_t transport, in, out;
};

// Walks the system object's dev# list and reads each device's properties. Every optional read is
// dereferenced unchecked, so each listed device must answer uid, lnam and tran.
std::vector<DeviceView> listDevices(SimulatedMachine& m)
{
    std::vector<DeviceView> result;
    for (ObjectID id : ids(m, kSystemObject, "dev#"))
        result.push_back({ *text(m, id, "uid "), *text(m, id, "lnam"), *value<uint32_t>(m, id, "tran"),
            channels(m, id, Scope::input), channels(m, id, Scope::output) });
    return result;
}

}

TEST(SimulatedMachineProperties, DefaultProfileHasTheDevicesTheProgramExpects)
{
    auto m = stepped();
    auto devices = listDevices(*m);
    ASSERT_EQ(devices.size(), 4u);
    // Returns a copy of the matching view. For an absent name it records a non-fatal failure and
    // returns a zeroed view, so the checks that follow fail on values instead of stopping the
    // test.
    auto find = [&](const std::string& name) {
        for (auto& d : devices)
            if (d.name == name)
                return d;
        ADD_FAILURE() << name;
        return DeviceView {};
    };
    EXPECT_EQ(find("Built-in Speakers").out, 2u);
    EXPECT_EQ(find("Built-in Speakers").in, 0u);
    EXPECT_EQ(find("Built-in Microphone").in, 1u);
    EXPECT_EQ(find("BlackHole 2ch").transport, fourCC("virt"));
    EXPECT_EQ(find("BlackHole 2ch").in, 2u);
    EXPECT_EQ(find("USB Audio Interface").transport, fourCC("usb "));

    // dOut on the system object holds the default output device's id; the default profile points
    // it at the speakers, with element 0 output volume at 0.5.
    auto out = value<ObjectID>(*m, kSystemObject, "dOut");
    ASSERT_TRUE(out);
    EXPECT_EQ(*text(*m, *out, "uid "), "BuiltInSpeakerDevice");
    EXPECT_FLOAT_EQ(*value<float>(*m, *out, "volm", Scope::output, 0), 0.5f);
}

TEST(SimulatedMachineProperties, StreamsCarryTheirFloatFormatAtTheNominalRate)
{
    auto m = stepped();
    ObjectID mic = m->deviceID("BuiltInMicrophoneDevice");
    // Streams are listed per scope: the microphone has exactly one input stream and none on the
    // output scope.
    auto streams = ids(*m, mic, "stm#", Scope::input);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_TRUE(ids(*m, mic, "stm#", Scope::output).empty());
    auto format = value<StreamDescription>(*m, streams[0], "sfmt");
    ASSERT_TRUE(format);
    EXPECT_EQ(format->sampleRate, 48000);
    EXPECT_EQ(format->channelsPerFrame, 1u);
    EXPECT_EQ(format->bitsPerChannel, 32u);
    EXPECT_EQ(format->formatID, fourCC("lpcm"));

    // Setting the device's nominal rate returns status 0 and shows up in the stream's sfmt. The
    // stream format follows the device rate, 48000 changing to 44100.
    EXPECT_EQ(set(*m, mic, "nsrt", Scope::global, 0, 44100.0), 0);
    EXPECT_EQ(value<StreamDescription>(*m, streams[0], "sfmt")->sampleRate, 44100);
    EXPECT_EQ(*value<double>(*m, mic, "nsrt"), 44100);
}

TEST(SimulatedMachineProperties, VolumeControlsArePresentOrAbsentPerElement)
{
    auto m = stepped();
    ObjectID usb = m->deviceID("USBAudioInterface:0001");
    // Only per-channel output volumes.
    EXPECT_FALSE(m->hasProperty(usb, { fourCC("volm"), Scope::output, 0 }));
    EXPECT_TRUE(m->hasProperty(usb, { fourCC("volm"), Scope::output, 1 }));
    // Writing an element that has no volume control fails with a nonzero status, while element 1
    // accepts 0.3 and reads it back.
    EXPECT_NE(set(*m, usb, "volm", Scope::output, 0, 0.3f), 0);
    EXPECT_EQ(set(*m, usb, "volm", Scope::output, 1, 0.3f), 0);
    EXPECT_FLOAT_EQ(*m->volume("USBAudioInterface:0001", Scope::output, 1), 0.3f);

    ObjectID speakers = m->deviceID("BuiltInSpeakerDevice");
    // A volume of 1.7 is accepted with status 0 but stored clamped, so it reads back as 1.0.
    EXPECT_EQ(set(*m, speakers, "volm", Scope::output, 0, 1.7f), 0);
    EXPECT_FLOAT_EQ(*value<float>(*m, speakers, "volm", Scope::output, 0), 1.0f);
    EXPECT_EQ(*value<uint32_t>(*m, speakers, "mute", Scope::output, 0), 0u);
    EXPECT_EQ(set(*m, speakers, "mute", Scope::output, 0, uint32_t(1)), 0);
    EXPECT_EQ(*value<uint32_t>(*m, speakers, "mute", Scope::output, 0), 1u);

    // A device built from a spec with one non-settable control at 0.25. isPropertySettable itself
    // succeeds but reports false, and a write of 0.9 is refused, leaving 0.25.
    SimDeviceSpec fixed;
    fixed.uid = "fixed";
    fixed.name = "Fixed";
    fixed.outputStreams = { 2 };
    SimControlSpec c;
    c.volume = 0.25f;
    c.settable = false;
    fixed.controls = { c };
    ObjectID id = m->addDevice(fixed);
    bool settable = true;
    EXPECT_EQ(m->isPropertySettable(id, { fourCC("volm"), Scope::output, 0 }, &settable), 0);
    EXPECT_FALSE(settable);
    EXPECT_NE(set(*m, id, "volm", Scope::output, 0, 0.9f), 0);
    EXPECT_FLOAT_EQ(*value<float>(*m, id, "volm", Scope::output, 0), 0.25f);
}

TEST(SimulatedMachineProperties, DeviceWithoutChannelsIsStillListed)
{
    auto m = stepped();
    SimDeviceSpec empty;
    empty.uid = "empty";
    empty.name = "Empty";
    // A spec with no streams still yields a listed device, with zero channels on both scopes.
    ObjectID id = m->addDevice(empty);
    auto list = ids(*m, kSystemObject, "dev#");
    EXPECT_NE(std::find(list.begin(), list.end(), id), list.end());
    EXPECT_EQ(channels(*m, id, Scope::input), 0u);
    EXPECT_EQ(channels(*m, id, Scope::output), 0u);
}

TEST(SimulatedMachineProperties, ProcessObjectsIncludeTheProgramItself)
{
    auto m = stepped();
    bool foundOwn = false, foundDaemon = false;
    for (ObjectID p : ids(*m, kSystemObject, "prs#")) {
        const int32_t pid = *value<int32_t>(*m, p, "ppid");
        const auto bundle = text(*m, p, "pbid");
        ASSERT_TRUE(bundle);
        // The simulated process list includes this test's own pid, carrying ownBundleID.
        if (pid == getpid()) {
            foundOwn = true;
            EXPECT_EQ(*bundle, SimulatedMachine::ownBundleID);
            EXPECT_EQ(*value<uint32_t>(*m, p, "pir?"), 0u);
        }
        // Process 412 has an empty bundle ID and no application record, yet executablePath still
        // resolves it.
        if (pid == 412) {
            foundDaemon = true;
            EXPECT_EQ(*bundle, "");
            EXPECT_FALSE(m->application(412));
        }
    }
    EXPECT_TRUE(foundOwn);
    EXPECT_TRUE(foundDaemon);

    EXPECT_EQ(*value<uint32_t>(*m, m->processObject(501), "pir?"), 1u);
    EXPECT_EQ(*value<uint32_t>(*m, m->processObject(503), "pir?"), 0u);
    auto app = m->application(501);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->localizedName, "Tunes");
    EXPECT_EQ(app->bundlePath, "/Applications/Tunes.app");
    EXPECT_EQ(m->applications("org.example.Tunes").size(), 1u);
    EXPECT_EQ(*m->executablePath(412), "/usr/libexec/audiohelperd");
    EXPECT_EQ(m->bundle("/Applications/Tunes.app")->identifier, "org.example.Tunes");
}

TEST(SimulatedMachineProperties, InjectedReadFailuresAffectOnlyTheChosenReads)
{
    auto m = stepped();
    ObjectID speakers = m->deviceID("BuiltInSpeakerDevice");
    // Fails the next single volm read on the speakers: the first read returns nothing and the
    // second succeeds.
    m->injectFailure(
        { SimFailure::Operation::propertyRead, HwStatus::unspecified, fourCC("volm"), speakers, 1 });
    EXPECT_FALSE(value<float>(*m, speakers, "volm", Scope::output, 0));
    EXPECT_TRUE(value<float>(*m, speakers, "volm", Scope::output, 0)); // only once
    // With object 0 and count -1, the speakers' uid read keeps failing while lnam reads normally,
    // until clearFailures removes the injection.
    m->injectFailure({ SimFailure::Operation::propertyRead, HwStatus::unspecified, fourCC("uid "), 0, -1 });
    EXPECT_FALSE(text(*m, speakers, "uid "));
    EXPECT_TRUE(text(*m, speakers, "lnam"));
    m->clearFailures();
    EXPECT_TRUE(text(*m, speakers, "uid "));
}

TEST(SimulatedMachineProperties, UnknownObjectsAndPropertiesFail)
{
    auto m = stepped();
    uint32_t size = 0;
    // An unknown object id gives badObject; an unknown selector on a real object gives
    // unknownProperty.
    EXPECT_EQ(m->getPropertyDataSize(9999, { fourCC("uid ") }, &size), HwStatus::badObject);
    EXPECT_EQ(m->getPropertyDataSize(kSystemObject, { fourCC("zzzz") }, &size), HwStatus::unknownProperty);
    ObjectID speakers = m->deviceID("BuiltInSpeakerDevice");
    float tooSmall[1];
    // A claimed size of 2 bytes is smaller than the 4 bytes of one float volume, so the read is
    // rejected with badPropertySize rather than truncated.
    size = 2;
    EXPECT_EQ(m->getPropertyData(speakers, { fourCC("volm"), Scope::output, 0 }, &size, tooSmall),
        HwStatus::badPropertySize);
}
