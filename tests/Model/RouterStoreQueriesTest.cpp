// The store's read-only questions: default clock and sink, engine kind, pair limit and monitors.
#include "Audio/SteppedMachine.h"
#include "FakeEngine.h"
#include "StoreFixture.h"

#include "Model/ModelFiles.h"
#include "Model/SourceKey.h"

namespace {

MonitorConfig monitorOn(int64_t left, int64_t right, bool enabled = true)
{
    MonitorConfig m;
    m.deviceUID = "BuiltInSpeakerDevice";
    m.leftSource = left;
    m.rightSource = right;
    m.enabled = enabled;
    m.volume = 0.5;
    return m;
}

std::vector<std::string> uids(const std::vector<AudioDeviceInfo>& devices)
{
    std::vector<std::string> list;
    for (const auto& d : devices)
        list.push_back(d.uid);
    return list;
}
}

class RouterStoreQueriesTest : public StoreFixture { };

TEST_F(RouterStoreQueriesTest, MonitorSpecsListenToTheAnchorsPair)
{
    struct Case {
        MonitorConfig monitor;
        std::optional<MonitorSpec> expected; // id, device and volume come from the monitor
    };
    const std::vector<Case> cases = {
        { monitorOn(-1, 3), MonitorSpec { {}, "", 0.5f, -1, 1, 1 } },
        { monitorOn(0, 5), MonitorSpec { {}, "", 0.5f, 0, 1, 0 } },
        { monitorOn(2, 2), MonitorSpec { {}, "", 0.5f, 0, 0, 1 } },
        { monitorOn(6, 1), std::nullopt }, // left anchors a pair the device does not have
        // Two pairs: channel 3 is the last one, 4 the first past it.
        { monitorOn(3, -1), MonitorSpec { {}, "", 0.5f, 1, -1, 1 } },
        { monitorOn(4, 5), std::nullopt },
        { monitorOn(-1, 4), std::nullopt },
        { monitorOn(-1, -1), std::nullopt },
        { monitorOn(0, 1, false), std::nullopt },
    };
    auto& s = fakeStore();
    VirtualDeviceConfig c = s.configs().front();
    c.pairs.push_back(ChannelPair::fromSourceKeys({ SourceKey::systemGlobal }));
    for (const auto& test : cases) {
        c.monitors = { test.monitor };
        const auto specs = s.monitorSpecs(c);
        if (!test.expected) {
            EXPECT_TRUE(specs.empty()) << test.monitor.leftSource << "," << test.monitor.rightSource;
            continue;
        }
        auto expected = *test.expected;
        expected.id = test.monitor.id;
        expected.deviceUID = test.monitor.deviceUID;
        EXPECT_EQ(specs, std::vector { expected })
            << test.monitor.leftSource << "," << test.monitor.rightSource;
    }
}

TEST_F(RouterStoreQueriesTest, MixerOnASinkThatIsNoBlackHoleGetsNoMonitors)
{
    auto profile = *SimProfile::builtin("no-loopback");
    profile.devices.push_back(audiotest::loopbackSpec("LoopUID", "Loop", 2));
    useMachine(profile);
    auto& s = fakeStore();
    auto c = s.configs().front();
    c.monitors = { monitorOn(0, 1) };
    EXPECT_EQ(s.defaultSinkUID(), "LoopUID");
    EXPECT_TRUE(s.monitorAllowed(c.id)) << "never applied: no mixer yet";
    s.apply(c);
    EXPECT_TRUE(s.usesMixer(c.id));
    EXPECT_FALSE(s.monitorAllowed(c.id));
    EXPECT_TRUE(s.monitorSpecs(c).empty());
}

TEST_F(RouterStoreQueriesTest, DefaultSinkAndPairLimitFollowTheLoopbackDevices)
{
    // A machine whose only loopback device has that many input channels (and that many outputs,
    // or the outputs given).
    const auto withLoopback = [](uint32_t channels, std::optional<uint32_t> outputs = std::nullopt) {
        auto profile = *SimProfile::builtin("no-loopback");
        auto sink = SimProfile::loopbackDevice(channels);
        sink.outputStreams = { outputs.value_or(channels) };
        profile.devices.push_back(sink);
        return profile;
    };
    struct Case {
        const char* name;
        SimProfile machine;
        std::string sink;
        int pairs;
        std::optional<int> sinkChannels;
        bool capped; // the mixer's cap sets the limit: no larger driver is offered
    };
    // The 16- and 8-channel sinks would hold 8 and 4 pairs, but the mixer takes 4.
    const Case cases[] = {
        { "2 channels", *SimProfile::builtin("default"), "BlackHole2ch_UID", 1, 2, false },
        { "16 channels", *SimProfile::builtin("blackhole-16ch"), "BlackHole16ch_UID", 4, 16, true },
        { "no loopback device", *SimProfile::builtin("no-loopback"), "", 4, std::nullopt, true },
        { "8 channels", withLoopback(8), "BlackHole8ch_UID", 4, 8, true },
        { "6 channels", withLoopback(6), "BlackHole6ch_UID", 3, 6, false },
        { "1 channel", withLoopback(1), "BlackHole1ch_UID", 1, 1, false },
        { "no input channels", withLoopback(0, 2), "BlackHole0ch_UID", 1, 0, false },
        // A device without any channel is not in the device list: there is no sink.
        { "no channels at all", withLoopback(0), "", 4, std::nullopt, true },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        useMachine(test.machine);
        auto& s = fakeStore();
        EXPECT_EQ(s.defaultSinkUID(), test.sink);
        const Uuid id = s.configs().front().id;
        const auto limit = s.pairLimit(id);
        EXPECT_EQ(limit.pairs, test.pairs);
        EXPECT_EQ(limit.sinkChannels, test.sinkChannels);
        EXPECT_EQ(limit.capped, test.capped);
        EXPECT_EQ(s.maxPairs(id), test.pairs);
        EXPECT_EQ(s.maxPairs(Uuid::random()), 4);
    }
}

TEST_F(RouterStoreQueriesTest, DefaultClockPrefersADeviceThatOnlyPlays)
{
    machine->setDefaultOutput("USBAudioInterface:0001");
    EXPECT_EQ(fakeStore().defaultClockUID(), "BuiltInSpeakerDevice");

    useMachine("no-output-only");
    EXPECT_EQ(fakeStore().defaultClockUID(), "USBAudioInterface:0001");

    SimProfile empty;
    empty.name = "empty";
    useMachine(empty);
    std::filesystem::remove(appSupport() / "config.json");
    auto& s = fakeStore();
    EXPECT_EQ(s.defaultClockUID(), "");
    EXPECT_EQ(s.configs().front().clockDeviceUID, "");
}

TEST_F(RouterStoreQueriesTest, LookupsGiveCopiesAndDefaults)
{
    auto& s = fakeStore();
    const Uuid id = s.configs().front().id;
    auto copy = s.config(id);
    ASSERT_TRUE(copy);
    copy->name = "Changed";
    EXPECT_EQ(s.configs().front().name, "Tavrine");
    EXPECT_FALSE(s.config(Uuid::random()));
    EXPECT_FALSE(s.usesMixer(id)) << "never applied";
    EXPECT_FALSE(s.aggregateUID(id));
    EXPECT_DOUBLE_EQ(s.sourceGain(id, "anything"), 1.0);

    const auto outputs = s.outputDevices();
    EXPECT_EQ(outputs, s.monitorCandidates());
    EXPECT_TRUE(std::ranges::all_of(outputs, [](const AudioDeviceInfo& d) { return d.outputChannels > 0; }));
    EXPECT_TRUE(std::ranges::none_of(
        outputs, [](const AudioDeviceInfo& d) { return d.uid == "BuiltInMicrophoneDevice"; }));
}

// Running devices put their public, mixer and monitor aggregates into the device list, next to what
// an earlier version left behind; none of them is a clock or a monitor for anything.
TEST_F(RouterStoreQueriesTest, TheProgramsOwnDevicesAreNotOfferedAsClocksOrMonitors)
{
    machine->addDevice(audiotest::leftoverSpec("Aardvark"));
    auto mixed = routed("Mixed", { SourceKey::systemGlobal });
    mixed.monitors = { monitorOn(0, 1) };
    auto tapped = routed("Tapped", { "/Applications/Chatter.app" });
    tapped.sinkUID = "NoSuchSink";
    tapped.monitors = { monitorOn(0, 1) };
    auto& s = runningWith({ mixed, tapped });
    for (const std::string prefix : { AudioSystem::publicPrefix, AudioSystem::mixerPrefix,
             AudioSystem::monitorPrefix, AudioSystem::legacyPrefix })
        ASSERT_TRUE(std::ranges::any_of(uids(s.devices()), [&](const auto& uid) {
            return uid.starts_with(prefix);
        })) << prefix;

    const std::vector<std::string> hardware
        = { "BlackHole2ch_UID", "BuiltInSpeakerDevice", "USBAudioInterface:0001" };
    EXPECT_EQ(uids(s.outputDevices()), hardware);
    EXPECT_EQ(uids(s.monitorCandidates()), hardware);
}

TEST_F(RouterStoreQueriesTest, DefaultClockAndSinkAreNeverTheProgramsOwnDevices)
{
    struct Case {
        const char* name;
        const char* machine;
        std::string device; // the name of the one running device
        bool leftover; // an output-only device of an earlier version, named to come first
        bool playsIntoDevice; // the system output is the running device
        std::string clock, sink;
        bool driverFound;
    };
    const Case cases[] = {
        // Nothing only plays: the first device with outputs, not the system's choice.
        { "the system plays into the device", "no-output-only", "Tavrine", false, true, "BlackHole2ch_UID",
            "BlackHole2ch_UID", true },
        { "a leftover that only plays", "no-output-only", "Tavrine", true, false, "USBAudioInterface:0001",
            "BlackHole2ch_UID", true },
        // A device named after the driver; in mixer mode it republishes the driver, too.
        { "a device named after the driver", "default", "BlackHole", false, false, "BuiltInSpeakerDevice",
            "BlackHole2ch_UID", true },
        { "the same without the driver", "no-loopback", "BlackHole", false, false, "BuiltInSpeakerDevice", "",
            false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        store.reset();
        useMachine(test.machine);
        if (test.leftover)
            machine->addDevice(audiotest::leftoverSpec("Aardvark"));
        auto& s = runningWith({ routed(test.device, { SourceKey::systemGlobal }) });
        const Uuid id = s.configs().front().id;
        ASSERT_EQ(s.statuses().at(id).label(), "运行中");
        ASSERT_TRUE(
            std::ranges::any_of(s.devices(), [&](const auto& d) { return d.uid == s.aggregateUID(id); }));
        if (test.playsIntoDevice)
            ASSERT_TRUE(machine->setDefaultOutput(*s.aggregateUID(id)));
        EXPECT_EQ(s.defaultClockUID(), test.clock);
        EXPECT_EQ(s.defaultSinkUID(), test.sink);
        EXPECT_EQ(s.blackHoleInstalled(), test.driverFound);
    }
}
