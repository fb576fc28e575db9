// Aggregate devices and taps: layouts, failures, privacy and the audio service restarting.
#include <gtest/gtest.h>

#include "SimTestSupport.h"

using namespace simtest;

namespace {

// Uses EXPECT rather than ASSERT, so a failed creation returns 0. Later lookups on that ID then
// fail in the calling test.
ObjectID tapOf(SimulatedMachine& m, pid_t pid)
{
    TapDescription d;
    d.processes = { m.processObject(pid) };
    ObjectID tap = 0;
    EXPECT_EQ(m.createProcessTap(d, &tap), 0);
    return tap;
}

// Master and clock name the same UID. Sub-devices are marked without drift and taps with drift. An
// empty list leaves its key out of the description entirely.
nlohmann::json description(const std::string& uid, const std::string& master, std::vector<std::string> subs,
    std::vector<std::string> taps)
{
    nlohmann::json d = { { "name", "Agg " + uid }, { "uid", uid }, { "private", false }, { "stacked", false },
        { "master", master }, { "clock", master }, { "tapautostart", true } };
    for (auto& s : subs)
        d["subdevices"].push_back({ { "uid", s }, { "drift", false } });
    for (auto& t : taps)
        d["taps"].push_back({ { "uid", t }, { "drift", true } });
    return d;
}

}

TEST(SimulatedMachineAggregates, CreationFailsWithANonZeroStatusAndLeavesNothingBehind)
{
    auto m = stepped();
    // The tap's "tuid" is read before the device count, and the final count rises by only one
    // after x6. So a tap does not appear in "dev#".
    const std::string tap = *text(*m, tapOf(*m, 501), "tuid");
    ObjectID existing = 0;
    ASSERT_EQ(m->createAggregateDevice(description("taken", "BuiltInSpeakerDevice", {}, {}), &existing), 0);
    // The baseline already includes the "taken" aggregate created above.
    const size_t devices = ids(*m, kSystemObject, "dev#").size();

    struct Case {
        const char* what;
        nlohmann::json description;
    };
    nlohmann::json wrongType = description("x1", "BuiltInSpeakerDevice", {}, {});
    wrongType["private"] = "yes";
    nlohmann::json noUID = description("", "BuiltInSpeakerDevice", {}, {});
    // Each case breaks one rule: a UID already used by an aggregate or by a device, a name that
    // matches nothing, an aggregate used as a sub-device, a non-boolean "private", an empty UID,
    // or a JSON array instead of an object.
    const Case cases[] = {
        { "duplicate UID of an aggregate", description("taken", "BuiltInSpeakerDevice", {}, {}) },
        { "duplicate UID of a device", description("BlackHole2ch_UID", "BuiltInSpeakerDevice", {}, {}) },
        { "unknown master", description("x2", "Nope", {}, {}) },
        { "unknown sub-device",
            description("x3", "BuiltInSpeakerDevice", { "BuiltInSpeakerDevice", "Nope" }, {}) },
        { "unknown tap",
            description("x4", "BuiltInSpeakerDevice", {}, { "00000000-0000-4000-8000-000000000000" }) },
        { "aggregate as sub-device", description("x5", "BuiltInSpeakerDevice", { "taken" }, {}) },
        { "wrong value type", wrongType },
        { "no UID", noUID },
        { "not an object", nlohmann::json::array() },
    };
    for (const Case& c : cases) {
        // The ID starts at 77 so the check below proves a failure writes 0 into the out-parameter.
        ObjectID id = 77;
        EXPECT_NE(m->createAggregateDevice(c.description, &id), 0) << c.what;
        EXPECT_EQ(id, 0u) << c.what;
    }
    // The injected failure applies to the next aggregate creation only. The identical retry
    // succeeds, and the count grows by exactly one, so no failed case left a device behind.
    m->injectFailure({ SimFailure::Operation::createAggregate, -50 });
    ObjectID id = 0;
    EXPECT_EQ(m->createAggregateDevice(description("x6", "BuiltInSpeakerDevice", {}, { tap }), &id), -50);
    EXPECT_EQ(m->createAggregateDevice(description("x6", "BuiltInSpeakerDevice", {}, { tap }), &id), 0);
    EXPECT_EQ(ids(*m, kSystemObject, "dev#").size(), devices + 1);
}

TEST(SimulatedMachineAggregates, InputsAreSubDeviceInputsThenOneStereoStreamPerTapInOrder)
{
    auto m = stepped();
    ObjectID tunes = tapOf(*m, 501), chatter = tapOf(*m, 502);
    ObjectID agg = 0;
    // Taps are listed Chatter then Tunes, the reverse of their creation order, so the layout
    // follows the description and not creation order.
    ASSERT_EQ(m->createAggregateDevice(description("layout", "USBAudioInterface:0001",
                                           { "USBAudioInterface:0001", "BuiltInMicrophoneDevice" },
                                           { *text(*m, chatter, "tuid"), *text(*m, tunes, "tuid") }),
                  &agg),
        0);
    auto streams = ids(*m, agg, "stm#", Scope::input);
    // Four input streams: interface 2, microphone 1, Chatter's tap 2, Tunes' tap 2. That is 7
    // channels, one peak each.
    ASSERT_EQ(streams.size(), 4u);
    std::vector<uint32_t> widths;
    for (ObjectID s : streams)
        widths.push_back(value<StreamDescription>(*m, s, "sfmt")->channelsPerFrame);
    EXPECT_EQ(widths, (std::vector<uint32_t> { 2, 1, 2, 2 }));
    EXPECT_EQ(channels(*m, agg, Scope::output), 2u);

    InputPeaks peaks;
    IOProcID proc = 0;
    ASSERT_EQ(m->createIOProc(agg, peaks.block(), &proc), 0);
    ASSERT_EQ(m->startDevice(agg, proc), 0);
    m->step(4);
    // The channels are ordered 0-1 interface, 2 microphone, 3-4 Chatter, 5-6 Tunes, which is why
    // the checks use indices 0, 2, 3 and 5.
    ASSERT_EQ(peaks.peaks.size(), 7u);
    EXPECT_NEAR(peaks.peaks[0], 0.2f, 0.01f); // interface input
    EXPECT_NEAR(peaks.peaks[2], 0.1f, 0.01f); // microphone
    EXPECT_NEAR(peaks.peaks[3], 0.3f, 0.01f); // Chatter's tap
    EXPECT_NEAR(peaks.peaks[5], 0.3f, 0.01f); // Tunes' tap

    // An unplugged sub-device leaves the aggregate; a device without channels stays listed.
    m->unplugDevice("USBAudioInterface:0001");
    m->unplugDevice("BuiltInMicrophoneDevice");
    // With both sub-devices unplugged, only the two stereo taps remain: 2 + 2 = 4 input channels.
    EXPECT_EQ(channels(*m, agg, Scope::input), 4u);
    m->destroyProcessTap(tunes);
    m->destroyProcessTap(chatter);
    // Once the taps are gone the aggregate has no channels, yet it stays in "dev#" as the next
    // lines check.
    EXPECT_EQ(channels(*m, agg, Scope::input), 0u);
    EXPECT_EQ(channels(*m, agg, Scope::output), 0u);
    auto list = ids(*m, kSystemObject, "dev#");
    EXPECT_NE(std::find(list.begin(), list.end(), agg), list.end());
    EXPECT_EQ(m->destroyIOProc(agg, proc), 0);
    EXPECT_EQ(m->destroyAggregateDevice(agg), 0);
    // Destroying the same ID a second time gives badObject.
    EXPECT_EQ(m->destroyAggregateDevice(agg), HwStatus::badObject);
}

TEST(SimulatedMachineAggregates, PrivateAggregatesAreSeenOnlyByTheProgramAndCarryVolumeControls)
{
    auto m = stepped();
    auto d = description("priv", "BlackHole2ch_UID", { "BlackHole2ch_UID" }, {});
    d["private"] = true;
    ObjectID agg = 0;
    ASSERT_EQ(m->createAggregateDevice(d, &agg), 0);
    EXPECT_FALSE(m->isVisibleToOtherProcesses("priv"));
    EXPECT_TRUE(m->isVisibleToOtherProcesses("BlackHole2ch_UID"));
    EXPECT_EQ(m->deviceID("priv"), agg);
    // Output elements 0 and 1 both accept volume and mute. Input scope has no volume control.
    for (uint32_t element : { 0u, 1u }) {
        EXPECT_EQ(set(*m, agg, "volm", Scope::output, element, 1.0f), 0);
        EXPECT_EQ(set(*m, agg, "mute", Scope::output, element, uint32_t(0)), 0);
    }
    EXPECT_FALSE(m->hasProperty(agg, { fourCC("volm"), Scope::input, 0 }));
}

TEST(SimulatedMachineAggregates, TapCreationChecksItsDescription)
{
    auto m = stepped();
    TapDescription bad;
    // This is an object ID that names no process here. The failure also resets the out-parameter
    // from 5 to 0.
    bad.processes = { 424242 };
    ObjectID tap = 5;
    EXPECT_NE(m->createProcessTap(bad, &tap), 0);
    EXPECT_EQ(tap, 0u);

    TapDescription named;
    named.uuid = "0a1b2c3d-0000-4000-8000-00000000abcd";
    ASSERT_EQ(m->createProcessTap(named, &tap), 0);
    // The UUID is read back in upper case. Creating a second tap with the same UUID is refused.
    EXPECT_EQ(*text(*m, tap, "tuid"), "0A1B2C3D-0000-4000-8000-00000000ABCD");
    ObjectID again = 0;
    EXPECT_NE(m->createProcessTap(named, &again), 0);

    m->injectFailure({ SimFailure::Operation::createTap, HwStatus::illegalOperation });
    TapDescription any;
    EXPECT_EQ(m->createProcessTap(any, &again), HwStatus::illegalOperation);
    // Only the named tap exists: the bad description and the injected failure each added nothing.
    EXPECT_EQ(m->tapCount(), 1u);
}

TEST(SimulatedMachineAggregates, AudioServiceRestartRemovesAggregatesAndTapsAndAnnouncesIt)
{
    auto m = stepped();
    ObjectID tap = tapOf(*m, 501);
    ObjectID agg = 0;
    ASSERT_EQ(m->createAggregateDevice(
                  description("gone", "BlackHole2ch_UID", {}, { *text(*m, tap, "tuid") }), &agg),
        0);
    int notified = 0;
    ListenerToken token = 0;
    ASSERT_EQ(m->addPropertyListener(
                  kSystemObject, { fourCC("dev#") }, nullptr,
                  [&](ObjectID, const std::vector<PropertyAddress>&) { ++notified; }, &token),
        0);
    m->restartAudioService();
    // The whole restart announces a single device-list change, not one change per removed object.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(m->deviceID("gone"), 0u);
    EXPECT_EQ(m->tapCount(), 0u);
    // The old tap ID no longer answers for its UUID, while ordinary devices such as the speakers
    // survive.
    EXPECT_FALSE(text(*m, tap, "tuid"));
    EXPECT_NE(m->deviceID("BuiltInSpeakerDevice"), 0u);
    EXPECT_EQ(m->removePropertyListener(kSystemObject, { fourCC("dev#") }, token), 0);
}
