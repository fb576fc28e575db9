// Environment refresh and healing on a stepped machine: applications that quit and come back,
// a restarted audio service, and the device list's cadence.
#include "Audio/SteppedMachine.h"
#include "FakeEngine.h"
#include "StoreFixture.h"

#include "Model/ModelFiles.h"
#include "Model/SourceKey.h"

#include <QSignalSpy>
#include <algorithm>

namespace {

// Takes the ids by value and sorts that copy, so two process-ID lists compare equal whatever order
// the store collected them in.
std::vector<ObjectID> sorted(std::vector<ObjectID> ids)
{
    std::ranges::sort(ids);
    return ids;
}

// Copies the Tunes process spec out of the builtin "default" profile with its pid cleared to 0. If
// no process in that profile has the tunes bundle path, it returns a default-constructed spec.
SimProcessSpec tunesProcess()
{
    const auto profile = *SimProfile::builtin("default");
    for (const auto& p : profile.processes)
        if (p.bundlePath == tunes) {
            auto spec = p;
            spec.pid = 0;
            return spec;
        }
    return {};
}

// Counts matches that do not overlap: each search resumes just past the previous match. For
// example, "aa" in "aaaa" is found at 0 and 2, giving 2 rather than 3.
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

}

// Each test builds its store through StoreFixture's makeStore on a stepped machine, then drives
// time with advance to run refreshes.
class RouterStoreHealingTest : public StoreFixture {
protected:
    // A store whose only device routes Tunes into its pair.
    RouterStore& storeTappingTunes(RouterStore::EngineFactory factory = {})
    {
        VirtualDeviceConfig c;
        c.name = "Tunes Out";
        c.pairs = { ChannelPair::fromSourceKeys({ tunes }) };
        c.sources = { tunes };
        id = c.id;
        // The config file is created as an empty list first, and then saveConfigs writes the
        // single Tunes-only device over it.
        writeAppSupportFile("config.json", "[]");
        EXPECT_TRUE(ModelFiles::saveConfigs(appSupport() / "config.json", { c }));
        return makeStore(std::move(factory));
    }

    // Set by storeTappingTunes to the device's id, so statuses() and runtimes() can be looked up
    // by it.
    Uuid id;
};

TEST_F(RouterStoreHealingTest, ApplicationThatQuitsAndComesBackIsHealedWithItsNewProcess)
{
    auto& s = storeTappingTunes();
    s.start();
    ASSERT_EQ(s.statuses().at(id).label(), "运行中");
    // At start the device taps exactly one process object, the one for pid 501.
    EXPECT_EQ(s.runtimes().at(id).processIDs, std::vector<ObjectID> { machine->processObject(501) });

    // With the tapped process gone, one refresh (advance(2)) is enough to show the waiting label
    // and stop the engine.
    machine->removeProcess(501);
    advance(2);
    EXPECT_EQ(s.statuses().at(id).label(), "「Tunes」还没开始出声");
    EXPECT_EQ(machine->ioProcCount(), 0u) << "the engine was stopped";

    // Nothing changes while the application stays away: no restart every refresh.
    QSignalSpy statuses(&s, &RouterStore::statusesChanged);
    // Baseline count of apply lines, so the 30 steps that follow must add none while Tunes stays
    // away.
    const size_t appliesBefore = occurrences(logText(), "apply(Tunes Out)");
    advance(30);
    EXPECT_EQ(statuses.count(), 0);
    EXPECT_EQ(occurrences(logText(), "apply(Tunes Out)"), appliesBefore);

    // The returning application gets a new pid, and the device must follow that pid's process
    // object rather than the old one.
    const pid_t pid = machine->addProcess(tunesProcess());
    advance(2);
    EXPECT_EQ(s.statuses().at(id).label(), "运行中");
    EXPECT_EQ(s.runtimes().at(id).processIDs, std::vector<ObjectID> { machine->processObject(pid) });
}

TEST_F(RouterStoreHealingTest, RelaunchedApplicationIsHealedAtTheNextRefresh)
{
    auto& s = storeTappingTunes();
    s.start();
    // A relaunch replaces pid 501 with a new one; a single refresh must move the tap onto it.
    const pid_t pid = machine->relaunchProcess(501);
    advance(2);
    EXPECT_EQ(s.statuses().at(id).label(), "运行中");
    EXPECT_EQ(s.runtimes().at(id).processIDs, std::vector<ObjectID> { machine->processObject(pid) });
}

TEST_F(RouterStoreHealingTest, SecondProcessOfATappedApplicationIsTakenIn)
{
    auto& s = storeTappingTunes();
    s.start();
    auto helper = tunesProcess();
    helper.name = "Tunes Helper";
    // The helper's bundle lies inside the Tunes bundle path, and the test expects it to be tapped
    // alongside 501. The lists are sorted because their order is not fixed.
    helper.bundlePath = std::string(tunes) + "/Contents/Frameworks/Tunes Helper.app";
    helper.executablePath = helper.bundlePath + "/Contents/MacOS/Tunes Helper";
    const pid_t pid = machine->addProcess(helper);
    advance(2);
    EXPECT_EQ(sorted(s.runtimes().at(id).processIDs),
        sorted({ machine->processObject(501), machine->processObject(pid) }));
}

TEST_F(RouterStoreHealingTest, DisabledSourceIsNotHealed)
{
    VirtualDeviceConfig c;
    c.name = "Mixed";
    c.pairs = { ChannelPair::fromSourceKeys({ SourceKey::systemGlobal, tunes }) };
    // Tunes is named in the pair but switched off, so only systemGlobal reaches the engine.
    c.disabledSources = { tunes };
    writeAppSupportFile("config.json", "[]");
    ASSERT_TRUE(ModelFiles::saveConfigs(appSupport() / "config.json", { c }));
    auto engines = std::make_shared<FakeEngineLog>();
    auto& s = makeStore(fakeEngines(engines));
    s.start();
    ASSERT_EQ(engines->starts, 1);
    EXPECT_EQ(engines->sources.size(), 1u) << "the disabled source is not passed";
    EXPECT_TRUE(
        std::ranges::all_of(engines->pairs[0].left, [](const LinkSpec& l) { return l.key != tunes; }));

    // Losing the disabled source's process must not restart the engine: starts stays at 1 and the
    // status stays running.
    machine->removeProcess(501);
    advance(2);
    EXPECT_EQ(engines->starts, 1);
    EXPECT_EQ(s.statuses().at(c.id).label(), "运行中");
}

TEST_F(RouterStoreHealingTest, RestartedAudioServiceGetsTheDeviceRebuiltAtTheThirdRefresh)
{
    auto& s = makeStore();
    const Uuid first = s.configs().front().id;
    s.start();
    ASSERT_TRUE(deviceNamed("Tavrine"));
    const ObjectID before = s.runtimes().at(first).aggregateID;

    std::vector<DeviceStatus::Kind> seen;
    QObject watcher;
    QObject::connect(
        &s, &RouterStore::statusesChanged, &watcher, [&] { seen.push_back(s.statuses().at(first).kind()); });

    // Across the first two refreshes after the restart the device stays missing and no status
    // signal fires. A loss is only acted on at the third.
    machine->restartAudioService();
    advance(2);
    advance(2);
    EXPECT_FALSE(deviceNamed("Tavrine")) << "not rebuilt before the third refresh";
    EXPECT_TRUE(seen.empty());

    // The third refresh rebuilds the aggregate under a new id. It emits starting and then running,
    // and logs the loss exactly once.
    advance(2);
    const auto rebuilt = deviceNamed("Tavrine");
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(s.statuses().at(first).label(), "运行中");
    EXPECT_EQ(s.runtimes().at(first).aggregateID, rebuilt->id);
    EXPECT_NE(rebuilt->id, before);
    EXPECT_EQ(seen, (std::vector { DeviceStatus::Kind::starting, DeviceStatus::Kind::running }));
    EXPECT_EQ(
        occurrences(logText(), "aggregate lost (coreaudiod restart?) → restart engine [\"Tavrine\"]"), 1u);

    // Healthy again: later refreshes leave it alone.
    advance(20);
    // The count is still 1 after 20 more steps, so a healthy device is not rebuilt again.
    EXPECT_EQ(occurrences(logText(), "aggregate lost"), 1u);
}

TEST_F(RouterStoreHealingTest, DevicesMadeAtStartAreSeenWithoutARebuild)
{
    // The first apply runs before the device-list listener exists; its devices must still count.
    auto& s = makeStore();
    const Uuid first = s.configs().front().id;
    s.start();
    const ObjectID before = s.runtimes().at(first).aggregateID;
    // Six refreshes pass the three-refresh loss threshold twice, yet nothing is lost and the
    // aggregate id is unchanged.
    for (int i = 0; i < 6; ++i)
        advance(2);
    EXPECT_EQ(occurrences(logText(), "aggregate lost"), 0u);
    EXPECT_EQ(s.runtimes().at(first).aggregateID, before);
}

TEST_F(RouterStoreHealingTest, DeviceThatNeverAppearsIsRebuiltEverLessOftenButForeverAndIsNotShownRunning)
{
    // Fake engines run without making any device, as a mixer whose public device failed would.
    auto engines = std::make_shared<FakeEngineLog>();
    auto& s = makeStore(fakeEngines(engines));
    const Uuid first = s.configs().front().id;
    s.start();
    ASSERT_EQ(engines->made, 1);
    EXPECT_EQ(s.statuses().at(first).label(), "运行中");

    std::vector<int> rebuiltAt;
    // Records each refresh number at which the engine count grew, meaning a rebuild happened at
    // that refresh.
    for (int refresh = 1; refresh <= 600; ++refresh) {
        const int made = engines->made;
        advance(2);
        if (engines->made != made)
            rebuiltAt.push_back(refresh);
        // From the third refresh on the missing device counts as lost, so the status must read
        // starting, never running.
        if (refresh >= 3) {
            ASSERT_EQ(s.statuses().at(first).label(), "启动中…") << "refresh " << refresh;
        }
    }
    ASSERT_GE(rebuiltAt.size(), 8u);
    // The first entry is the refresh of the first rebuild, and the rest are the distances between
    // rebuilds. Expected rebuilds land at 3, 9, 21, 45, 93, 141 and so on: the gap doubles from 3
    // up to a cap of 48.
    std::vector<int> gaps { rebuiltAt.front() };
    for (size_t i = 1; i < rebuiltAt.size(); ++i)
        gaps.push_back(rebuiltAt[i] - rebuiltAt[i - 1]);
    EXPECT_EQ(std::vector(gaps.begin(), gaps.begin() + 8), (std::vector { 3, 6, 12, 24, 48, 48, 48, 48 }));
    // The last rebuild falls within 48 refreshes of the end, so rebuilding never stops.
    EXPECT_GE(600 - rebuiltAt.back(), 0);
    EXPECT_LT(600 - rebuiltAt.back(), 48);
}

TEST_F(RouterStoreHealingTest, AudioServiceThatKeepsRestartingGetsTheDeviceBackOnceItCalmsDown)
{
    auto& s = makeStore();
    const Uuid first = s.configs().front().id;
    s.start();
    // Once the device has been missing for the three refreshes that tell a loss, running is a lie.
    int missing = 0;
    std::optional<int> runningWhileMissing;
    const auto check = [&](int step) {
        // Counts consecutive refreshes without the device and resets to 0 whenever it is seen.
        missing = deviceNamed("Tavrine") ? 0 : missing + 1;
        // Keeps the first step at which running was shown while the device had been missing for
        // three refreshes or more.
        if (missing >= 3 && s.statuses().at(first).label() == "运行中" && !runningWhileMissing)
            runningWhileMissing = step;
    };
    // Restarts the audio service once per refresh for 46 refreshes, then leaves it quiet for 300.
    for (int restart = 0; restart < 46; ++restart) {
        machine->restartAudioService();
        advance(2);
        check(restart);
    }
    for (int quiet = 0; quiet < 300; ++quiet) {
        advance(2);
        check(46 + quiet);
    }
    EXPECT_EQ(runningWhileMissing, std::nullopt);
    EXPECT_TRUE(deviceNamed("Tavrine"));
    EXPECT_EQ(s.statuses().at(first).label(), "运行中");
    EXPECT_GT(machine->ioProcCount(), 0u);
}

TEST_F(RouterStoreHealingTest, DeviceListIsReadWhenNotifiedOrOlderThanTenSeconds)
{
    // The speaker is in the profile but absent until it is plugged.
    SimDeviceSpec late = audiotest::deviceSpec("LateSpeaker", "Late Speaker", {}, { 2 });
    late.present = false;
    auto profile = *SimProfile::builtin("default");
    profile.devices.push_back(late);
    useMachine(profile);
    // With "--no-autostart" the store is not started, so no device-list listener exists yet.
    auto& s = makeStore(fakeEngines(std::make_shared<FakeEngineLog>()), { "tavrine", "--no-autostart" });
    const auto listed
        = [&] { return std::ranges::any_of(s.devices(), [](auto& d) { return d.uid == "LateSpeaker"; }); };

    // Without listeners nobody hears the plug: only the age rule brings it in.
    machine->plugDevice("LateSpeaker");
    // At 5 s the list is still considered fresh, so the plug is not seen. At 11 s it is older than
    // ten seconds and gets read.
    clock->advance(StoreClock::Seconds(5));
    s.refreshEnvironment();
    EXPECT_FALSE(listed());
    clock->advance(StoreClock::Seconds(6));
    s.refreshEnvironment();
    EXPECT_TRUE(listed());

    // With the listener, a notification makes the very next refresh read the list.
    s.start();
    machine->unplugDevice("LateSpeaker");
    // Delivers the unplug notification, so that only 1 s later the refresh reads the list anyway.
    QCoreApplication::processEvents();
    clock->advance(StoreClock::Seconds(1));
    s.refreshEnvironment();
    EXPECT_FALSE(listed());
}

TEST_F(RouterStoreHealingTest, LoopbackSinkThatGoesAndComesBackTakesTheDeviceToTheOtherEngineAndBack)
{
    auto& s = makeStore();
    const Uuid first = s.configs().front().id;
    s.start();
    ASSERT_TRUE(s.usesMixer(first));

    // Four refreshes, one more than the three that tell a loss, after the loopback sink
    // disappears.
    machine->unplugDevice("BlackHole2ch_UID");
    for (int i = 0; i < 4; ++i)
        advance(2);
    EXPECT_FALSE(s.usesMixer(first)) << "without a sink the device runs on taps";
    EXPECT_EQ(s.statuses().at(first).label(), "运行中");

    // Two refreshes after the sink returns, the device moves back to the mixer. The store also
    // points at the rebuilt aggregate's id.
    machine->plugDevice("BlackHole2ch_UID");
    advance(2);
    advance(2);
    EXPECT_TRUE(s.usesMixer(first)) << "gains and the device volume work again";
    EXPECT_EQ(s.statuses().at(first).label(), "运行中");
    const auto device = deviceNamed("Tavrine");
    ASSERT_TRUE(device);
    EXPECT_EQ(s.runtimes().at(first).aggregateID, device->id);

    // Settled: no more applies.
    const size_t applies = occurrences(logText(), "apply(Tavrine)");
    advance(20);
    EXPECT_EQ(occurrences(logText(), "apply(Tavrine)"), applies);
}
