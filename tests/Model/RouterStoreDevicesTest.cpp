// Whole devices: adding, deleting, splitting; the pair limit offered; tap-mode volume; monitor
// volumes from a file.
#include "EditingFixture.h"

using RouterStoreDevicesTest = EditingFixture;

TEST_F(RouterStoreDevicesTest, AddedDevicesStartAtOnceAndDeletingMovesTheSelection)
{
    auto& s = started();
    const Uuid first = s.configs().front().id;
    // A new device gets one pair on the global source, no extra sources, volume 0.4 and the
    // default clock, and becomes the selection.
    s.addDevice();
    ASSERT_EQ(s.configs().size(), 2u);
    const auto added = s.configs().back();
    EXPECT_EQ(added.name, "Tavrine Audio");
    EXPECT_EQ(added.pairs.size(), 1u);
    EXPECT_EQ(added.pairs[0].sourceKeys(), std::vector<std::string> { SourceKey::systemGlobal });
    EXPECT_TRUE(added.sources.empty());
    EXPECT_EQ(added.volume, 0.4);
    EXPECT_EQ(added.clockDeviceUID, s.defaultClockUID());
    EXPECT_EQ(s.selectedID(), added.id);
    EXPECT_EQ(s.statuses().at(added.id), DeviceStatus::running());
    // The saved file matches the store after each change, so adding also persists.
    EXPECT_EQ(savedJson(), storeJson());

    // Deleting an unselected device keeps the selection.
    s.setSelectedID(added.id);
    s.addDevice();
    const Uuid third = s.configs().back().id;
    // Selecting the second device again makes the third one unselected when it is deleted.
    s.setSelectedID(added.id);
    s.deleteDevice(third);
    EXPECT_EQ(s.selectedID(), added.id);

    // Deleting the selected device moves the selection to the first remaining one.
    s.deleteDevice(added.id);
    EXPECT_EQ(s.selectedID(), first);
    // A deleted device ends with an off status and no aggregate device.
    EXPECT_EQ(s.statuses().at(added.id), DeviceStatus::off());
    EXPECT_FALSE(s.aggregateUID(added.id));
    s.deleteDevice(first);
    EXPECT_TRUE(s.configs().empty());
    // With no configs left the selection is empty and the saved file is an empty array.
    EXPECT_EQ(s.selectedID(), std::nullopt);
    EXPECT_EQ(savedJson(), nlohmann::json::array());
    // No public device of the program is left on the machine.
    for (const auto& d : AudioSystem::devices())
        EXPECT_NE(d.uid.rfind("Quilder-", 0), 0u) << d.uid;
}

TEST_F(RouterStoreDevicesTest, SplittingMakesOneRunningDevicePerSourceAndSwitchesTheOriginalOff)
{
    // The 16-channel machine is used here.
    auto& s = started("blackhole-16ch");
    const Uuid id = s.configs().front().id;
    s.setMuteSources(id, true);
    s.splitBySource(id); // only the whole system: nothing to split
    EXPECT_EQ(s.configs().size(), 1u);

    s.addSource(id, "/Applications/Tunes.app");
    s.addSource(id, "/Applications/Chatter.app");
    s.setSourceGain(id, "/Applications/Tunes.app", 0.5);
    // Splitting makes one config per source key in the original's order: the two applications,
    // then the global source.
    s.splitBySource(id);

    ASSERT_EQ(s.configs().size(), 4u);
    // The original stays in the list, disabled and off, with its sources unchanged.
    const auto& original = s.configs()[0];
    EXPECT_FALSE(original.enabled);
    EXPECT_EQ(s.statuses().at(id), DeviceStatus::off());
    const std::vector<std::string> keys { "/Applications/Tunes.app", "/Applications/Chatter.app",
        SourceKey::systemGlobal };
    ASSERT_EQ(original.allSourceKeys(), keys);
    // Each new config holds one pair with its key, keeps muteSources and drops per-source gains;
    // the 0.5 gain set on Tunes is not copied.
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto& made = s.configs()[i + 1];
        EXPECT_EQ(made.name, "Tavrine · " + s.displayName(keys[i]));
        EXPECT_EQ(made.pairs.at(0).sourceKeys(), std::vector<std::string> { keys[i] });
        EXPECT_TRUE(made.muteSources);
        EXPECT_TRUE(made.sourceGains.empty());
        EXPECT_EQ(s.statuses().at(made.id), DeviceStatus::running()) << made.name;
    }
    // The last config made by the split becomes the selection.
    EXPECT_EQ(s.selectedID(), s.configs().back().id);
    EXPECT_EQ(savedJson(), storeJson());
}

TEST_F(RouterStoreDevicesTest, ThePairLimitOfferedNeverExceedsWhatApplyAccepts)
{
    struct Case {
        const char* machine;
        int limit;
    };
    // The limit depends on the machine: 1 pair on default, 4 with the 16-channel sink or with no
    // loopback sink.
    for (const auto& c : { Case { "default", 1 }, Case { "blackhole-16ch", 4 }, Case { "no-loopback", 4 } }) {
        SCOPED_TRACE(c.machine);
        auto& s = started(c.machine);
        const Uuid id = s.configs().front().id;
        EXPECT_EQ(s.maxPairs(id), c.limit);
        // An unknown id is offered the full limit of 4.
        EXPECT_EQ(s.maxPairs(Uuid::random()), 4);
        // Six attempts go past any limit, and the pair count must stop at the offered limit while
        // the device still runs.
        for (int i = 0; i < 6; ++i)
            s.addPair(id);
        EXPECT_EQ(int(s.config(id)->pairs.size()), c.limit);
        EXPECT_EQ(s.statuses().at(id), DeviceStatus::running());
    }
}

TEST_F(RouterStoreDevicesTest, InTapModeTheDeviceVolumeIsTheSystemVolume)
{
    struct Case {
        const char* machine;
        bool movesSystemVolume;
    };
    // With no loopback sink the device runs in tap mode and its volume drives the system output;
    // on default it does not.
    for (const auto& c : { Case { "no-loopback", true }, Case { "default", false } }) {
        SCOPED_TRACE(c.machine);
        auto& s = started(c.machine);
        const Uuid id = s.configs().front().id;
        const auto systemBefore = AudioSystem::systemOutputVolume();
        s.setDeviceVolume(id, 0.3);
        EXPECT_EQ(s.config(id)->volume, 0.3);
        if (c.movesSystemVolume) {
            EXPECT_EQ(s.systemVolume(), 0.3f);
            ASSERT_TRUE(AudioSystem::systemOutputVolume());
            // Compared with a tolerance, because the system volume goes through float conversion.
            EXPECT_NEAR(*AudioSystem::systemOutputVolume(), 0.3f, 1e-6);
        } else {
            EXPECT_EQ(AudioSystem::systemOutputVolume(), systemBefore);
        }
    }
}

TEST_F(RouterStoreDevicesTest, MonitorVolumesFromAFileReachTheEngineWithinRange)
{
    VirtualDeviceConfig cfg;
    cfg.name = "Loud";
    // Three monitors with volumes 50, -3 and 0.5, each on a different device UID.
    for (double volume : { 50.0, -3.0, 0.5 }) {
        MonitorConfig m;
        m.deviceUID = volume == 50.0 ? "BuiltInSpeakerDevice" : volume < 0 ? "USBAudioInterface:0001" : "x";
        m.volume = volume;
        cfg.monitors.push_back(m);
    }
    // Written after the folder is cleared, before the store reads it.
    store.reset();
    forgetFiles();
    std::filesystem::create_directories(appSupport());
    ASSERT_TRUE(ModelFiles::saveConfigs(configPath(), { cfg }));
    useMachine("blackhole-16ch");
    // observedEngines records each engine call in calls, so the monitor specs the store passed can
    // be inspected.
    makeStore(observedEngines(calls)).start();
    ASSERT_FALSE(calls->monitors.empty());
    const auto& specs = calls->monitors.back();
    ASSERT_EQ(specs.size(), 3u);
    // The volumes from the file are clamped into 0 to 2: 50 becomes 2, -3 becomes 0 and 0.5 stays.
    EXPECT_EQ(specs[0].volume, 2.0f);
    EXPECT_EQ(specs[1].volume, 0.0f);
    EXPECT_EQ(specs[2].volume, 0.5f);
}
