// The store's life: construction on a fresh or existing home, start, files and shut-down.
#include "Audio/SteppedMachine.h"
#include "FakeEngine.h"
#include "Platform/AtomicFile.h"
#include "StoreFixture.h"

#include "Model/ModelFiles.h"
#include "Model/SourceKey.h"

#include <QSignalSpy>

#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Lists only the folder's direct entries whose file name begins with the prefix, without
// descending into subfolders. The order is whatever directory_iterator yields, which is
// unspecified, so callers only count the results or take the single one.
std::vector<fs::path> filesStartingWith(const fs::path& folder, const std::string& prefix)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(prefix))
            found.push_back(entry.path());
    return found;
}
}

// Adds nothing to StoreFixture; the tests below build stores through its makeStore, fakeStore and
// useMachine helpers and inspect the simulated machine and clock it owns.
class RouterStoreTest : public StoreFixture { };

TEST_F(RouterStoreTest, NewStoreSavesTheFirstDeviceAndStartRunsItInMixerMode)
{
    // On a home with no saved configuration, constructing the store yields exactly one device: its
    // one pair links left to channel 0 and right to channel 1 of the system-wide source, and that
    // device is selected.
    auto& s = makeStore();
    ASSERT_EQ(s.configs().size(), 1u);
    const auto& first = s.configs().front();
    EXPECT_EQ(first.name, "Tavrine");
    ASSERT_EQ(first.pairs.size(), 1u);
    EXPECT_EQ(first.pairs[0].linksL, (std::vector<ChannelLink> { { SourceKey::systemGlobal, 0 } }));
    EXPECT_EQ(first.pairs[0].linksR, (std::vector<ChannelLink> { { SourceKey::systemGlobal, 1 } }));
    EXPECT_EQ(first.clockDeviceUID, "BuiltInSpeakerDevice");
    EXPECT_EQ(s.selectedID(), first.id);
    // Construction alone runs nothing: statuses fill only once start() applies the devices.
    EXPECT_TRUE(s.statuses().empty()) << "construction starts no engine";

    // The default device is already in config.json before start(), and it reads back with the same
    // id and pairs as the store holds.
    const auto saved = ModelFiles::loadConfigs(appSupport() / "config.json");
    ASSERT_TRUE(saved.ok());
    ASSERT_EQ(saved.items.size(), 1u);
    EXPECT_EQ(saved.items[0].id, first.id);
    EXPECT_EQ(saved.items[0].pairs, first.pairs);

    // After start the device runs through the mixer, and its runtime's aggregateID resolves
    // through AudioSystem to a public device carrying the device's name and the uid the store
    // reports.
    s.start();
    const Uuid id = first.id;
    ASSERT_TRUE(s.statuses().contains(id));
    EXPECT_EQ(s.statuses().at(id).label(), "运行中");
    EXPECT_TRUE(s.usesMixer(id));
    ASSERT_TRUE(s.runtimes().contains(id));
    const auto publicDevice = AudioSystem::deviceInfo(s.runtimes().at(id).aggregateID);
    ASSERT_TRUE(publicDevice);
    EXPECT_EQ(publicDevice->name, "Tavrine");
    EXPECT_EQ(s.aggregateUID(id), publicDevice->uid);
    // The program's own devices carry this uid prefix; the shutdown test relies on the same prefix
    // to prove none are left.
    EXPECT_TRUE(publicDevice->uid.starts_with("Quilder-"));
}

TEST_F(RouterStoreTest, SecondStartAddsNoTimersListenersOrApplies)
{
    auto engines = std::make_shared<FakeEngineLog>();
    auto& s = makeStore(fakeEngines(engines));
    // The baseline is taken after construction, so the two extra listeners below come from start()
    // itself.
    const size_t listenersBefore = machine->listenerCount();
    s.start();
    // The first start arms four timers, adds two listeners and starts one engine. The second call
    // must leave all three counts as they were, so start() is idempotent.
    EXPECT_EQ(clock->pendingTimers(), 4u);
    EXPECT_EQ(machine->listenerCount(), listenersBefore + 2);
    EXPECT_EQ(engines->starts, 1);

    s.start();
    EXPECT_EQ(clock->pendingTimers(), 4u);
    EXPECT_EQ(machine->listenerCount(), listenersBefore + 2);
    EXPECT_EQ(engines->starts, 1);
}

TEST_F(RouterStoreTest, NoAutostartAppliesNothingButRunsTimers)
{
    auto engines = std::make_shared<FakeEngineLog>();
    // The arguments replace the command line. With "--no-autostart" no engine starts and no status
    // appears, yet the same four timers run, and the log records the arguments joined by spaces.
    auto& s = makeStore(fakeEngines(engines), { "tavrine", "--no-autostart" });
    s.start();
    EXPECT_EQ(engines->starts, 0);
    EXPECT_TRUE(s.statuses().empty());
    EXPECT_EQ(clock->pendingTimers(), 4u);
    EXPECT_NE(logText().find("store.start() args=tavrine --no-autostart"), std::string::npos);
}

TEST_F(RouterStoreTest, ShutdownLeavesNothingOfTheProgramInTheMachine)
{
    // One device on the loopback sink (mixer) and one without a sink (taps), muting its application.
    auto mixed = routed("Mixed", { SourceKey::systemGlobal, "/Applications/Tunes.app" });
    auto tapped = routed("Tapped", { "/Applications/Chatter.app" });
    tapped.sinkUID = "NoSuchSink";
    tapped.muteSources = true;
    writeAppSupportFile("config.json", "[]");
    // Two devices cover both engine kinds. "Mixed" uses the sink and so the mixer. "Tapped" names
    // a sink that does not exist, so it runs on taps and mutes its sources.
    ASSERT_TRUE(ModelFiles::saveConfigs(appSupport() / "config.json", { mixed, tapped }));
    const size_t listenersBefore = machine->listenerCount();

    auto& s = makeStore();
    s.start();
    ASSERT_EQ(s.statuses().at(mixed.id).label(), "运行中");
    ASSERT_EQ(s.statuses().at(tapped.id).label(), "运行中");
    EXPECT_TRUE(s.usesMixer(mixed.id));
    EXPECT_FALSE(s.usesMixer(tapped.id));
    // Stepping the simulated machine lets the engines install their taps and IO procs, so that
    // shutdown has something to remove.
    machine->step(4);
    EXPECT_GT(machine->tapCount(), 0u);
    EXPECT_GT(machine->ioProcCount(), 0u);
    EXPECT_TRUE(machine->isProcessMuted(502));

    // Shutdown must bring taps and IO procs to zero and listeners back to their count before the
    // store was made. It must also unmute the process, remove every device with the program's
    // prefix, cancel every timer and clear runtimes.
    s.shutdown();
    EXPECT_EQ(machine->tapCount(), 0u);
    EXPECT_EQ(machine->ioProcCount(), 0u);
    EXPECT_EQ(machine->listenerCount(), listenersBefore);
    EXPECT_FALSE(machine->isProcessMuted(502));
    for (const auto& d : AudioSystem::devices())
        EXPECT_FALSE(d.uid.starts_with("Quilder-")) << d.uid;
    EXPECT_EQ(clock->pendingTimers(), 0u);
    EXPECT_TRUE(s.runtimes().empty());
    // Statuses stay listed after shutdown, but each one equals off.
    for (const auto& [id, status] : s.statuses())
        EXPECT_EQ(status, DeviceStatus::off());
    EXPECT_NE(logText().find("shutdown: stopped 2 engines"), std::string::npos);
}

TEST_F(RouterStoreTest, UnreadableFilesAreKeptAsCopiesBeforeBeingReplaced)
{
    // The config is valid JSON with a wrongly typed field, while the scenes are not JSON at all,
    // so both kinds of unreadable file are covered.
    const std::string badConfig = R"([{"name": "Mine", "volume": "loud"}])";
    const std::string badScenes = "not json at all";
    writeAppSupportFile("config.json", badConfig);
    writeAppSupportFile("scenes.json", badScenes);

    // Faced with unreadable files, the store falls back to the single default device and to no
    // scenes.
    auto& s = makeStore();
    ASSERT_EQ(s.configs().size(), 1u);
    EXPECT_EQ(s.configs().front().name, "Tavrine");
    EXPECT_TRUE(s.presets().empty());

    // Exactly one copy per file is made, and it holds the unreadable bytes unchanged.
    const auto configCopies = filesStartingWith(appSupport(), "config.json.unreadable-");
    ASSERT_EQ(configCopies.size(), 1u);
    EXPECT_EQ(FileContents::read(configCopies[0]).bytes, badConfig);
    // The copy is named by the UTC time it was made (the tests run far from UTC).
    std::tm stamp {};
    // The stamp after the prefix is parsed and read back through timegm, which takes the fields as
    // UTC. The copy's time must lie within 60 seconds of now, so a stamp written in local time
    // would miss by the zone's offset.
    std::istringstream(
        configCopies[0].filename().string().substr(std::string("config.json.unreadable-").size()))
        >> std::get_time(&stamp, "%Y%m%dT%H%M%SZ");
    EXPECT_LE(std::abs(timegm(&stamp) - std::time(nullptr)), 60) << configCopies[0];
    // Once its copy exists, config.json itself is rewritten in a readable form.
    EXPECT_TRUE(ModelFiles::loadConfigs(appSupport() / "config.json").ok());
    const auto sceneCopies = filesStartingWith(appSupport(), "scenes.json.unreadable-");
    ASSERT_EQ(sceneCopies.size(), 1u);
    EXPECT_EQ(FileContents::read(sceneCopies[0]).bytes, badScenes);
    EXPECT_NE(
        logText().find("config.json unreadable, kept a copy as config.json.unreadable-"), std::string::npos);

    // Since both files were copied, nothing counts as unsaved, and setAsideFiles maps each
    // original path to its copy.
    EXPECT_TRUE(s.unsavedFiles().empty()) << "kept copies: the changes are saved";
    EXPECT_EQ(s.setAsideFiles(),
        (std::map<fs::path, fs::path> { { appSupport() / "config.json", configCopies[0] },
            { appSupport() / "scenes.json", sceneCopies[0] } }));

    // The same unreadable scenes at the next start are not copied again.
    makeStore();
    // A second construction meets the same unreadable scenes.json, yet there is still only one
    // copy, because bytes already set aside are not copied again.
    EXPECT_EQ(filesStartingWith(appSupport(), "scenes.json.unreadable-").size(), 1u);
}

// A process killed between writing a temporary file and renaming it leaves the temporary file; the
// next start removes such leftovers of its own writes (the state files, the copies kept of them, the
// Terminal installation's script) and nothing else.
TEST_F(RouterStoreTest, StartRemovesUnfinishedWritesOfItsOwnFilesOnly)
{
    // Each leftover is named by AtomicFile::temporaryPath, the naming the store's own atomic
    // writes use. This covers both state files, copies of them (one with a "-2" suffix) and the
    // install script.
    std::vector<std::string> leftovers;
    for (const char* name : { "config.json", "scenes.json", "config.json.unreadable-20261217T101112Z",
             "scenes.json.unreadable-20261217T101112Z-2", "install-blackhole.command" })
        leftovers.push_back(AtomicFile::temporaryPath(appSupport() / name).filename().string());
    const std::string uuid = Uuid::random().string();
    // These are near misses of that naming, and every one of them must survive the sweep.
    const std::vector<std::string> others {
        "config.json." + uuid + ".tmp", // not hidden
        ".config.json.not-a-uuid.tmp",
        ".config.json." + uuid + ".tmp.bak",
        ".config.json." + uuid + ".bak",
        ".other.json." + uuid + ".tmp",
        ".log.txt." + uuid + ".tmp",
        ".config.json.unread." + uuid + ".tmp",
        ".notes.config.json.unreadable-." + uuid + ".tmp",
    };
    // Leftovers hold "[]" and near misses hold "mine", so a survivor can be told apart by its
    // bytes.
    for (const auto& name : leftovers)
        writeAppSupportFile(name, "[]");
    for (const auto& name : others)
        writeAppSupportFile(name, "mine");
    // This directory has a leftover's exact name shape, yet it must stay, because only files and
    // links are removed.
    const auto folderLikeALeftover = appSupport() / (".config.json." + Uuid::random().string() + ".tmp");
    fs::create_directories(folderLikeALeftover);
    // A link goes as a link: what it leads to stays.
    const auto linkLikeALeftover = AtomicFile::temporaryPath(appSupport() / "scenes.json");
    writeAppSupportFile("notes.txt", "the user's");
    fs::create_symlink(appSupport() / "notes.txt", linkLikeALeftover);

    // Constructing the store runs the sweep; no start() is needed.
    makeStore();
    // The link itself is gone while notes.txt, which it led to, keeps its bytes.
    EXPECT_FALSE(fs::is_symlink(linkLikeALeftover));
    EXPECT_EQ(FileContents::read(appSupport() / "notes.txt").bytes, "the user's");
    for (const auto& name : leftovers)
        EXPECT_FALSE(fs::exists(appSupport() / name)) << name;
    for (const auto& name : others)
        EXPECT_EQ(FileContents::read(appSupport() / name).bytes, "mine") << name;
    EXPECT_TRUE(fs::is_directory(folderLikeALeftover));
    // The five leftover files plus the link make 6. The directory and the near misses are not
    // counted.
    EXPECT_NE(logText().find("removed 6 unfinished temporary files"), std::string::npos) << logText();
}

TEST_F(RouterStoreTest, ConfigThatRepeatsAnEarlierIdGetsAFreshOneAndNothingElseChanges)
{
    auto desk = routed("Desk", { SourceKey::systemGlobal });
    auto studio = routed("Studio", { SourceKey::systemGlobal });
    // Studio takes Desk's id and a different volume, so the test can show that only its id
    // changes.
    studio.id = desk.id;
    studio.volume = 0.7;
    writeAppSupportFile("config.json", "[]");
    ASSERT_TRUE(ModelFiles::saveConfigs(appSupport() / "config.json", { desk, studio }));

    auto& s = makeStore();
    ASSERT_EQ(s.configs().size(), 2u);
    // The earlier entry keeps its id and every other field.
    EXPECT_EQ(s.configs()[0], desk) << "the first keeps its id";
    const Uuid fresh = s.configs()[1].id;
    EXPECT_NE(fresh, desk.id);
    // Studio, given the fresh id, must equal the loaded second entry, which proves no field other
    // than the id was touched.
    auto renumbered = studio;
    renumbered.id = fresh;
    EXPECT_EQ(s.configs()[1], renumbered);
    // The renumbered list is written back, so the file and the store agree.
    EXPECT_EQ(ModelFiles::loadConfigs(appSupport() / "config.json").items, s.configs());
    EXPECT_NE(logText().find("config \"Studio\" repeats the id " + desk.id.string() + ", now " + fresh.string()),
        std::string::npos)
        << logText();

    // Each is a device of its own: both run, a rename and a delete reach only one.
    s.start();
    EXPECT_EQ(s.statuses().at(desk.id).label(), "运行中");
    EXPECT_EQ(s.statuses().at(fresh).label(), "运行中");
    EXPECT_TRUE(deviceNamed("Desk"));
    EXPECT_TRUE(deviceNamed("Studio"));
    // The rename reaches only the fresh id and the delete only Desk's, which proves the two
    // devices no longer share an identity.
    s.rename(fresh, "Booth");
    EXPECT_EQ(s.configs()[0].name, "Desk");
    s.deleteDevice(desk.id);
    ASSERT_EQ(s.configs().size(), 1u);
    EXPECT_EQ(s.configs()[0].name, "Booth");
}

TEST_F(RouterStoreTest, UnreadableFilesThatCannotBeCopiedAreNeverWrittenOver)
{
    const std::string badConfig = R"([{"name": "Mine", "volume": "loud"}])";
    const std::string badScenes = "not json at all";
    writeAppSupportFile("config.json", badConfig);
    writeAppSupportFile("scenes.json", badScenes);
    std::vector<fs::path> asked;
    // The copy hook fails for every file and records what it was asked for, in order: config.json,
    // then scenes.json.
    keepCopy = [&](const fs::path& file) -> std::optional<fs::path> {
        asked.push_back(file);
        return std::nullopt;
    };

    auto& s = makeStore();
    EXPECT_EQ(asked, (std::vector { appSupport() / "config.json", appSupport() / "scenes.json" }));
    s.start();
    const Uuid id = s.configs().front().id;
    // These changes succeed in memory (rename, add, save a scene), yet neither unreadable file is
    // written.
    s.rename(id, "Renamed");
    s.addDevice();
    s.savePreset("Evening");
    ASSERT_EQ(s.configs().front().name, "Renamed");
    ASSERT_EQ(s.presets().size(), 1u);
    EXPECT_EQ(FileContents::read(appSupport() / "config.json").bytes, badConfig);
    EXPECT_EQ(FileContents::read(appSupport() / "scenes.json").bytes, badScenes);
    EXPECT_NE(logText().find("config.json unreadable and no copy could be kept; it will not be written"),
        std::string::npos);
    EXPECT_NE(logText().find("scenes.json unreadable and no copy could be kept; it will not be written"),
        std::string::npos);

    // Published for the window until the user has been told; the files stay protected after that.
    // Read, but in no stored format: 0, no errno.
    EXPECT_EQ(s.unsavedFiles(),
        (std::map<fs::path, int> { { appSupport() / "config.json", 0 }, { appSupport() / "scenes.json", 0 } }));
    // No copy was kept, so nothing is listed as set aside.
    EXPECT_TRUE(s.setAsideFiles().empty()) << "no copy was kept";
    // Acknowledging clears only what is published. A rename afterwards still leaves config.json
    // with its unreadable bytes.
    s.acknowledgeUnsavedFiles();
    EXPECT_TRUE(s.unsavedFiles().empty());
    s.rename(id, "Again");
    EXPECT_EQ(FileContents::read(appSupport() / "config.json").bytes, badConfig);
}

TEST_F(RouterStoreTest, LoadedClockWithInputsMovesToAnOutputOnlyDevice)
{
    auto c = routed("Clocked", { SourceKey::systemGlobal });
    // This clock has inputs. On the default machine it is replaced by the built-in speaker, an
    // output-only device, and the replacement is saved.
    c.clockDeviceUID = "USBAudioInterface:0001";
    writeAppSupportFile("config.json", "[]");
    ASSERT_TRUE(ModelFiles::saveConfigs(appSupport() / "config.json", { c }));

    auto& s = makeStore();
    EXPECT_EQ(s.configs().front().clockDeviceUID, "BuiltInSpeakerDevice");
    EXPECT_EQ(ModelFiles::loadConfigs(appSupport() / "config.json").items.front().clockDeviceUID,
        "BuiltInSpeakerDevice");

    // This machine has no output-only device, so the same saved clock is kept. The file is saved
    // again first, because the previous store rewrote it.
    useMachine("no-output-only");
    ASSERT_TRUE(ModelFiles::saveConfigs(appSupport() / "config.json", { c }));
    EXPECT_EQ(makeStore().configs().front().clockDeviceUID, "USBAudioInterface:0001");
}

// Devices an earlier version left behind survive the start's sweep; they are no clock to move to,
// and a clock on one of them is left for the device to report.
TEST_F(RouterStoreTest, LoadedClocksNeverMoveOntoOrOffTheProgramsOwnDevices)
{
    struct Case {
        const char* name;
        const char* machine;
        std::string clock, expected;
    };
    const std::string usb = "USBAudioInterface:0001";
    const std::string duplex = "Tavrine-Aardvark Duplex";
    // In case one, the usb clock moves to the hardware speaker. In case two, the only device that
    // plays is a leftover, so the usb clock stays. In case three, a clock on a leftover stays even
    // though that device has inputs.
    const Case cases[] = {
        { "inputs, beside hardware that only plays", "default", usb, "BuiltInSpeakerDevice" },
        { "inputs, beside only a leftover that plays", "no-output-only", usb, usb },
        { "a leftover with inputs", "default", duplex, duplex },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The store is dropped before the machine is swapped, so each case constructs on its own
        // machine.
        store.reset();
        useMachine(test.machine);
        machine->addDevice(audiotest::leftoverSpec("Aardvark"));
        machine->addDevice(audiotest::leftoverSpec("Aardvark Duplex", { 2 }));
        auto c = routed("Clocked", { SourceKey::systemGlobal });
        c.clockDeviceUID = test.clock;
        writeAppSupportFile("config.json", "[]");
        ASSERT_TRUE(ModelFiles::saveConfigs(appSupport() / "config.json", { c }));
        // Only construction is checked, through fakeStore; the clock decision is made when the
        // config is loaded.
        EXPECT_EQ(fakeStore().configs().front().clockDeviceUID, test.expected);
    }
}

TEST_F(RouterStoreTest, VolumePollPublishesOnlyNoticeableChanges)
{
    auto& s = makeStore(fakeEngines(std::make_shared<FakeEngineLog>()));
    ASSERT_TRUE(AudioSystem::setSystemOutputVolume(0.5f));
    s.start();
    // start() reads the volume at once.
    EXPECT_FLOAT_EQ(*s.systemVolume(), 0.5f);

    QSignalSpy spy(&s, &RouterStore::systemVolumeChanged);
    // A step of 0.004 from 0.5 raises no signal after a 0.3 second poll, and the published value
    // stays 0.5. The step to 0.51 below is published once, with the new value.
    ASSERT_TRUE(AudioSystem::setSystemOutputVolume(0.504f));
    advance(0.3);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FLOAT_EQ(*s.systemVolume(), 0.5f);

    ASSERT_TRUE(AudioSystem::setSystemOutputVolume(0.51f));
    advance(0.3);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_NEAR(*s.systemVolume(), 0.51f, 1e-6);

    // No output device left: the volume becomes unknown.
    machine->unplugDevice("BuiltInSpeakerDevice");
    machine->unplugDevice("USBAudioInterface:0001");
    machine->unplugDevice("BlackHole2ch_UID");
    advance(0.3);
    EXPECT_FALSE(s.systemVolume().has_value());
}

TEST_F(RouterStoreTest, ProcessListChangesUpdateTheOfferedSources)
{
    auto& s = makeStore(fakeEngines(std::make_shared<FakeEngineLog>()));
    s.start();
    machine->addProcess(audiotest::appSpec("Sketchbook", SimSignalSpec::tone(300, 0.2f)));
    // Processing events delivers the machine's process-list notification, which refreshes
    // availableSources and logs the new list.
    QCoreApplication::processEvents(); // the process-list notification

    const auto& sources = s.availableSources();
    EXPECT_TRUE(std::ranges::any_of(
        sources, [](const SourceOption& o) { return o.key == "/Applications/Sketchbook.app"; }));
    EXPECT_NE(logText().find("sources changed: [\"Chatter▶\", \"Sketchbook▶\", \"Tunes▶\", \"Notepad\""),
        std::string::npos);
}
