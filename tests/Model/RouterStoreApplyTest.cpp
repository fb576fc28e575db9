// Turning configs into engines: engine choice and reuse, what engines are given, statuses, failed
// starts, configs that can no longer run, and the meters.
#include "Audio/SteppedMachine.h"
#include "FakeEngine.h"
#include "StoreFixture.h"

#include "Model/ModelFiles.h"
#include "Model/SourceKey.h"

#include <QSignalSpy>

namespace {

// Builds a config named Routed with one channel pair fed by the given source keys, in the given
// order, clocked by the built-in speaker device; each test changes what it needs before applying.
VirtualDeviceConfig routing(const std::vector<std::string>& keys)
{
    VirtualDeviceConfig c;
    c.name = "Routed";
    c.pairs = { ChannelPair::fromSourceKeys(keys) };
    c.clockDeviceUID = "BuiltInSpeakerDevice";
    return c;
}

}

// Adds nothing to StoreFixture and only gives these tests their own suite name.
class RouterStoreApplyTest : public StoreFixture { };

TEST_F(RouterStoreApplyTest, DisabledConfigIsStoppedWithSilentMeters)
{
    auto& s = fakeStore();
    auto c = routing({ SourceKey::systemGlobal });
    s.apply(c);
    // Asserting the running label first makes the later checks show a change from running, not a
    // config that never ran.
    ASSERT_EQ(s.statuses().at(c.id).label(), "运行中");
    // The same config is applied again with only the flag changed, so the store has to tear down
    // the live runtime rather than start a new one.
    c.enabled = false;
    s.apply(c);
    EXPECT_EQ(s.statuses().at(c.id).label(), "未启用");
    EXPECT_FALSE(s.runtimes().contains(c.id));
    // One pair means two channels, so the level and peak meters fall back to two zeros, while
    // monitor levels become an empty map rather than zeros.
    EXPECT_EQ(s.levels().at(c.id), (std::vector<float> { 0, 0 }));
    EXPECT_EQ(s.peaks().at(c.id), (std::vector<float> { 0, 0 }));
    EXPECT_TRUE(s.monitorLevels().at(c.id).empty());
}

TEST_F(RouterStoreApplyTest, EnginesReceiveClockSinkSourcesAndPairs)
{
    auto& s = fakeStore();
    auto c = routing({ SourceKey::systemGlobal, tunes, "input:USBAudioInterface:0001" });
    // With an empty clock UID the store picks the clock itself; the expectation below shows it
    // lands on the built-in speaker device.
    c.clockDeviceUID = "";
    // A second pair adds chatter, so the engine gets four sources: the three keys of the first
    // pair, then chatter.
    c.pairs.push_back(ChannelPair::fromSourceKeys({ chatter }));
    c.disabledSources = { chatter }; // only honoured for a config the store holds
    s.apply(c);
    EXPECT_EQ(engines->clock, "BuiltInSpeakerDevice") << "the default output, which only plays";
    EXPECT_EQ(engines->sink, "BlackHole2ch_UID");
    // A single mixer engine is made because the sink above is the loopback device this store has.
    EXPECT_EQ(engines->kinds, std::vector { RouterStore::EngineKind::mixer });
    // Sources arrive in pair order, and chatter is still handed over because disabledSources is
    // ignored for a config the store does not hold.
    ASSERT_EQ(engines->sources.size(), 4u);
    EXPECT_TRUE(engines->sources[0].isGlobal);
    // An application key reaches the engine as the process objects found for it, here only process
    // 501.
    EXPECT_EQ(engines->sources[1].processObjectIDs, std::vector<ObjectID> { machine->processObject(501) });
    EXPECT_TRUE(engines->sources[2].isInput);
    // An input key reaches the engine as an input source whose device UID is the key with its
    // "input:" prefix stripped.
    EXPECT_EQ(engines->sources[2].deviceUID, "USBAudioInterface:0001");
    EXPECT_EQ(engines->sources[3].key, chatter);
    // The runtime keeps its own list of process objects, here 501, 502 and 504, apart from the
    // per-source lists handed to the engine.
    EXPECT_EQ(s.runtimes().at(c.id).processIDs,
        (std::vector<ObjectID> {
            machine->processObject(501), machine->processObject(502), machine->processObject(504) }));
}

TEST_F(RouterStoreApplyTest, LinkChannelsBeyondThe32BitRangeKeepTheirSide)
{
    auto& s = fakeStore();
    auto c = routing({ SourceKey::systemGlobal });
    // As a hand-edited file may hold them: above 0 is the right channel, anything else the left.
    c.pairs[0].linksL = { { SourceKey::systemGlobal, int64_t(1) << 32 },
        { SourceKey::systemGlobal, -(int64_t(1) << 32) + 1 } };
    // Right-side links with channels 1 and 0 pass through unchanged.
    c.pairs[0].linksR = { { SourceKey::systemGlobal, 1 }, { SourceKey::systemGlobal, 0 } };
    s.apply(c);
    ASSERT_EQ(engines->pairs.size(), 1u);
    const auto& left = engines->pairs[0].left;
    ASSERT_EQ(left.size(), 2u);
    // Only the sign is checked: a plain 32-bit cast would turn 2^32 into 0 and -(2^32)+1 into 1,
    // which would put both links on the wrong side.
    EXPECT_GT(left[0].channel, 0);
    EXPECT_LE(left[1].channel, 0);
    const auto& right = engines->pairs[0].right;
    ASSERT_EQ(right.size(), 2u);
    EXPECT_EQ(right[0].channel, 1);
    EXPECT_EQ(right[1].channel, 0);
}

TEST_F(RouterStoreApplyTest, EngineIsReusedForTheSameKindAndReplacedForAnother)
{
    auto& s = fakeStore();
    auto c = routing({ SourceKey::systemGlobal });
    s.apply(c);
    // Applying an unchanged config a second time keeps the engine it already has, so made stays at
    // 1.
    s.apply(c);
    EXPECT_EQ(engines->made, 1);
    EXPECT_TRUE(s.usesMixer(c.id));

    // A sink that does not exist forces tap mode; the engine kind changes, so the old engine is
    // replaced and made reaches 2.
    c.sinkUID = "NoSuchSink";
    s.apply(c);
    EXPECT_EQ(engines->made, 2);
    EXPECT_EQ(engines->kinds.back(), RouterStore::EngineKind::tap);
    EXPECT_FALSE(s.usesMixer(c.id));
}

TEST_F(RouterStoreApplyTest, FailedChecksSetTheirMessages)
{
    // what labels the case in failure output, change breaks a config that is already running, and
    // message is the status label the store must show afterwards.
    struct Case {
        const char* what;
        std::function<void(VirtualDeviceConfig&)> change;
        std::string message;
    };
    const std::vector<Case> cases = {
        { "clock gone", [](auto& c) { c.clockDeviceUID = "Unplugged"; }, "时钟设备不可用，请重新选择" },
        { "clock on a device an earlier version left",
            [](auto& c) { c.clockDeviceUID = audiotest::leftoverSpec("Aardvark").uid; },
            "时钟设备不可用，请重新选择" },
        { "linked application not playing",
            [](auto& c) { c.pairs = { ChannelPair::fromSourceKeys({ "/Applications/Gone.app" }) }; },
            "「Gone」还没开始出声" },
        { "tap mode without sources",
            [](auto& c) {
                // Tap mode with no pairs and only an application that has no process leaves no
                // source at all, because such an application is dropped (see
                // UnlinkedApplicationWithoutProcessIsLeftOut).
                c.sinkUID = "NoSuchSink";
                c.pairs.clear();
                c.sources = { "/Applications/Gone.app" };
            },
            "至少需要一个来源" },
        { "five pairs",
            [](auto& c) { c.pairs.resize(5, ChannelPair::fromSourceKeys({ SourceKey::systemGlobal })); },
            "最多 4 对声道（8 声道）" },
    };
    // The leftover device really exists on the machine, so the clock case that uses it fails for
    // another reason than an unknown UID.
    machine->addDevice(audiotest::leftoverSpec("Aardvark"));
    for (const auto& test : cases) {
        // A fresh store for each case, so engine counters and statuses do not carry over between
        // cases.
        auto& s = fakeStore();
        auto c = routing({ SourceKey::systemGlobal });
        s.apply(c);
        // Each case starts from a running config that has an aggregate device, so the check after
        // the change shows it was taken down.
        ASSERT_TRUE(s.aggregateUID(c.id)) << test.what;
        test.change(c);
        s.apply(c);
        EXPECT_EQ(s.statuses().at(c.id).label(), test.message) << test.what;
        // Whatever the device delivered before must not go on playing.
        EXPECT_FALSE(s.aggregateUID(c.id)) << test.what;
        // Only the first apply started an engine; the failed check stops the second apply before
        // any start.
        EXPECT_EQ(engines->starts, 1) << test.what;
    }
}

TEST_F(RouterStoreApplyTest, UnlinkedApplicationWithoutProcessIsLeftOut)
{
    auto& s = fakeStore();
    auto c = routing({ SourceKey::systemGlobal });
    // An unlinked application source that no process matches is left out quietly: the config still
    // runs, on the global source alone.
    c.sources = { "/Applications/Gone.app" };
    s.apply(c);
    EXPECT_EQ(s.statuses().at(c.id).label(), "运行中");
    ASSERT_EQ(engines->sources.size(), 1u);
    EXPECT_TRUE(engines->sources[0].isGlobal);
}

TEST_F(RouterStoreApplyTest, DeviceCallbackFailureIsReportedAndMonitorsStillSynced)
{
    auto& s = fakeStore();
    // A nonzero IO status makes the device callback fail; the label carries the number as given.
    engines->ioStatus = -50;
    auto c = routing({ SourceKey::systemGlobal });
    MonitorConfig monitor;
    monitor.deviceUID = "BuiltInSpeakerDevice";
    c.monitors = { monitor };
    s.apply(c);
    EXPECT_EQ(s.statuses().at(c.id).label(), "音频 IO 启动失败（-50）");
    // The runtime stays in place after the IO failure, and monitors are still handed to the engine
    // once, with the configured monitor's id.
    EXPECT_TRUE(s.runtimes().contains(c.id));
    ASSERT_EQ(engines->syncedMonitors.size(), 1u);
    ASSERT_EQ(engines->syncedMonitors[0].size(), 1u);
    EXPECT_EQ(engines->syncedMonitors[0][0].id, monitor.id);
}

TEST_F(RouterStoreApplyTest, StartThatThrowsLeavesNothingBehind)
{
    // Mixer on the loopback sink, and taps without one; the application's own output is muted.
    for (const char* profile : { "default", "no-loopback" }) {
        useMachine(profile);
        // Autostart is off, so the explicit apply below is the only start.
        auto& s = makeStore({}, { "tavrine", "--no-autostart" });
        auto c = routing({ tunes, chatter });
        c.muteSources = true;
        // Creating the aggregate device fails, which makes the engine start throw partway through.
        machine->injectFailure(
            SimFailure { SimFailure::Operation::createAggregate, HwStatus::unspecified, 0, 0, -1 });
        s.apply(c);
        EXPECT_TRUE(s.statuses().at(c.id).isError()) << profile;
        EXPECT_FALSE(s.runtimes().contains(c.id)) << profile;
        // After the failure no tap and no IO procedure is left, and process 501 is unmuted again
        // although muteSources was on.
        EXPECT_EQ(machine->tapCount(), 0u) << profile;
        EXPECT_EQ(machine->ioProcCount(), 0u) << profile;
        EXPECT_FALSE(machine->isProcessMuted(501)) << profile;
        EXPECT_NE(logText().find("engine error: "), std::string::npos) << profile;
        // Failures are cleared so the next profile begins without the injected fault.
        machine->clearFailures();
    }
}

// A start that the system refuses shows on the device by its cause, in words.
TEST_F(RouterStoreApplyTest, AStartTheSystemRefusesShowsItsCauseInWords)
{
    auto& s = fakeStore();
    // The start fails with EAGAIN, which the status shows as a worded cause rather than the bare
    // number.
    engines->startErrno = EAGAIN;
    // The store's own first config is used, so no extra config has to be built.
    s.apply(s.configs().front());
    EXPECT_EQ(s.statuses().at(s.configs().front().id).label(), "系统资源暂时不够");
}

TEST_F(RouterStoreApplyTest, MetersArePublishedRoundedAndOnlyWhenChanged)
{
    auto& s = fakeStore();
    bool windowShown = true;
    // The probe is read on each meter tick; while it returns false nothing is published.
    s.setWindowVisibilityProbe([&] { return windowShown; });
    const Uuid monitor = Uuid::random();
    // The expected values fit rounding to the nearest 0.02: 0.313/0.02 = 15.65 → 16 → 0.32, 0.25
    // gives 12.5 → 13 → 0.26, 0.009 gives 0.45 → 0, and the monitor's 0.011 gives 0.55 → 1 → 0.02.
    engines->delivery.levels = { 0.313f, 0.25f, 0.009f, 0.0f };
    engines->delivery.peak = { 0.313f, 0.25f, 0.009f, 0.0f };
    engines->monitors = { { monitor, { 0.313f, 0.011f } } };
    s.start();
    const Uuid id = s.configs().front().id;
    s.apply(s.configs().front());

    // The spies are attached after the apply, so they count only what the meter ticks publish.
    QSignalSpy levels(&s, &RouterStore::levelsChanged);
    QSignalSpy peaks(&s, &RouterStore::peaksChanged);
    QSignalSpy monitors(&s, &RouterStore::monitorLevelsChanged);
    advance(1.0 / 12.0);
    EXPECT_EQ(s.levels().at(id), (std::vector<float> { 0.32f, 0.26f, 0.0f, 0.0f }));
    // Peaks are published exactly as delivered, without rounding.
    EXPECT_EQ(s.peaks().at(id), engines->delivery.peak);
    EXPECT_EQ(s.monitorLevels().at(id).at(monitor), (std::vector<float> { 0.32f, 0.02f }));
    EXPECT_EQ(levels.count(), 1);

    // A change below the step publishes nothing; the unrounded peak does change.
    engines->delivery.levels[0] = 0.319f;
    engines->delivery.peak[0] = 0.319f;
    advance(1.0 / 12.0);
    EXPECT_EQ(levels.count(), 1);
    EXPECT_EQ(peaks.count(), 2);
    // The monitor levels did not change, so their signal stays at the one emission from the first
    // tick.
    EXPECT_EQ(monitors.count(), 1);

    // No window: the meters stay where they were.
    windowShown = false;
    engines->delivery.levels[0] = 0.9f;
    // A whole second with the window hidden publishes nothing, although the level jumped to 0.9.
    advance(1.0);
    EXPECT_EQ(levels.count(), 1);
    windowShown = true;
    // The first tick after the window shows again publishes 0.9, which sits exactly on a step (45
    // × 0.02).
    advance(1.0 / 12.0);
    EXPECT_EQ(levels.count(), 2);
    EXPECT_FLOAT_EQ(s.levels().at(id)[0], 0.9f);
}

// A name is logged with every start; read in a terminal, the log must not run what a name carries.
TEST_F(RouterStoreApplyTest, NamesReachTheLogWithTheirControlCharactersEscaped)
{
    auto c = routing({ tunes });
    // The length constructor keeps all nine bytes; a plain C string would end at the embedded NUL.
    c.name = std::string("Null\0Name", 9); // as config.json can hold it, written \u0000
    writeAppSupportFile("config.json", "[]");
    // The config with the NUL in its name is saved to the file the store will load at start.
    ASSERT_TRUE(ModelFiles::saveConfigs(appSupport() / "config.json", { c }));
    makeStore().start();
    // All nine bytes survive the save and the load, so the log sees the NUL itself.
    ASSERT_EQ(store->configs().at(0).name.size(), 9u);
    // The new name holds ESC, DEL and non-ASCII text; renaming applies the config again and logs
    // the name.
    store->rename(c.id, "\x1b[31mRed\x7f 红");

    const std::string log = logText();
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
    EXPECT_EQ(log.find('\0'), std::string::npos);
    EXPECT_EQ(log.find('\x7f'), std::string::npos);
    EXPECT_NE(log.find("apply(Null\\u0000Name)"), std::string::npos) << log;
    EXPECT_NE(log.find("apply(\\u001b[31mRed\\u007f 红)"), std::string::npos) << log;
}
