// Scenes on the simulated machine: saving, switching (real engines stopped and started again) and
// deleting, and "scenes.json" after each, also when it cannot be written.
#include "RouterStoreScenesTest.h"
#include "support/FileSizeLimit.h"

#include "Platform/ErrorText.h"

#include <cerrno>
#include <functional>

// ---- Saving

TEST_F(RouterStoreScenesTest, SavingByTrimmedName)
{
    // Each case saves the names in "before" in order, then "saved"; "after" is the expected list
    // of scene names and "message" the expected scene message, with none meaning nothing was said.
    struct Case {
        const char* name;
        std::vector<std::string> before; // saved first, in order
        std::string saved;
        std::vector<std::string> after;
        std::optional<std::string> message;
    };
    // Trimming covers Unicode blanks such as U+205F, U+3000 and U+00A0, but blanks inside a name
    // are kept, so "A B" and "A  B" become two scenes. In the blank-name case the expected message
    // is the one left by saving "A" first, because the blank save neither adds a scene nor changes
    // the message.
    const Case cases[] = {
        { "a new name is appended", { "A" }, "B", { "A", "B" }, "已保存「B」" },
        { "blanks around the name are dropped", {}, " \t\u205F晚间直播\u3000\u205F\n", { "晚间直播" },
            "已保存「晚间直播」" },
        { "a name with blanks around it overwrites in place", { "A", "B", "C" }, "  B\n", { "A", "B", "C" },
            "已保存「B」" },
        { "names differing inside are different", { "A B" }, "A  B", { "A B", "A  B" }, "已保存「A  B」" },
        { "a blank name saves nothing", { "A" }, " \n\u00A0", { "A" }, "已保存「A」" },
        { "an empty name on a fresh store saves nothing", {}, "", {}, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case calls started() anew. The case with no scenes expects scenes.json to be
        // missing, so the checks rely on no scene file remaining from an earlier case.
        auto& s = started();
        for (const auto& name : c.before)
            s.savePreset(name);
        s.savePreset(c.saved);
        EXPECT_EQ(namesOf(s.presets()), c.after);
        EXPECT_EQ(textOf(s.presetMessage()), c.message);
        // A store that never saved a scene is expected to leave scenes.json absent rather than
        // write an empty list.
        if (c.after.empty())
            EXPECT_EQ(scenesFile().status, FileContents::Status::missing);
        else
            expectScenesSaved();
        // Nothing edits the devices between the saves, so every scene holds exactly the store's
        // current devices.
        for (const auto& p : s.presets())
            EXPECT_EQ(p.devices, s.configs());
    }
}

TEST_F(RouterStoreScenesTest, OverwritingKeepsThePlaceAndTakesTheNewDevicesIdAndTime)
{
    auto& s = started();
    s.savePreset("Morning");
    s.savePreset("Evening");
    // This is a copy, not a reference, because the overwrite below replaces the scene at the
    // front.
    const Preset first = s.presets().front();

    const Uuid id = s.configs().front().id;
    s.rename(id, "Renamed");
    s.addDevice();
    // " Morning " trims to "Morning", so it replaces the scene at index 0 instead of being
    // appended after "Evening".
    s.savePreset(" Morning ");

    ASSERT_EQ(namesOf(s.presets()), (std::vector<std::string> { "Morning", "Evening" }));
    const Preset& second = s.presets().front();
    // The overwritten scene gets a new id. Its time is checked with GE because the manual clock
    // may not have moved between the two saves.
    EXPECT_NE(second.id, first.id);
    EXPECT_GE(second.createdAt, first.createdAt);
    EXPECT_EQ(second.devices, s.configs());
    ASSERT_EQ(second.devices.size(), 2u);
    EXPECT_EQ(second.devices[0].name, "Renamed");
    // The untouched scene still holds the devices of its own time.
    EXPECT_EQ(s.presets()[1].devices, first.devices);
    expectScenesSaved();
}

// ---- Switching

TEST_F(RouterStoreScenesTest, ApplyingReplacesTheDevicesAndRestartsTheAudio)
{
    auto& s = started();
    const auto before = s.configs();
    ASSERT_EQ(s.statuses().at(before[0].id), DeviceStatus::running());
    ASSERT_TRUE(deviceNamed("Tavrine"));
    s.savePreset("Kept");
    const auto presetsBefore = s.presets();
    // The counters are read after start-up so that only the calls made by the switch are compared.
    const int stopsBefore = calls->stops;
    const int startsBefore = calls->starts;

    const auto live = device("Live");
    // "Backup" is built with false. The checks below show the switch does not start it: only
    // "Live" is started, once, and no device named "Backup" appears.
    const Preset target = scene("Show", { device("Backup", false), live });
    s.applyPreset(target);

    EXPECT_GT(calls->stops, stopsBefore);
    EXPECT_EQ(calls->starts, startsBefore + 1);
    EXPECT_EQ(calls->deviceName, "Live");
    EXPECT_EQ(s.configs(), target.devices);
    // The scene's first device is selected even though it is the one that was not started.
    EXPECT_EQ(s.selectedID(), target.devices[0].id);
    EXPECT_EQ(savedJson(), storeJson());
    // Applying a scene leaves the scene list itself unchanged.
    EXPECT_EQ(s.presets(), presetsBefore);
    EXPECT_EQ(textOf(s.presetMessage()), "已切换到「Show」");

    // The replaced device stays in statuses as off rather than being dropped.
    EXPECT_EQ(s.statuses().at(before[0].id), DeviceStatus::off());
    EXPECT_EQ(s.statuses().at(live.id), DeviceStatus::running());
    EXPECT_EQ(s.runtimes().size(), 1u);
    EXPECT_TRUE(s.runtimes().contains(live.id));
    EXPECT_FALSE(deviceNamed("Tavrine"));
    EXPECT_TRUE(deviceNamed("Live"));
    EXPECT_FALSE(deviceNamed("Backup"));

    // The new device carries the machine's sound.
    machine->stepSeconds(0.5);
    // The advance lets the store read the levels of the device the machine just ran.
    advance(0.1);
    ASSERT_TRUE(s.levels().contains(live.id));
    EXPECT_GT(std::ranges::max(s.levels().at(live.id)), 0.0f);

    // Back to the saved scene: the first device returns with its id and name.
    s.applyPreset(presetsBefore[0]);
    EXPECT_EQ(s.configs(), before);
    EXPECT_EQ(s.statuses().at(before[0].id), DeviceStatus::running());
    EXPECT_EQ(s.statuses().at(live.id), DeviceStatus::off());
    EXPECT_TRUE(deviceNamed("Tavrine"));
    EXPECT_FALSE(deviceNamed("Live"));
    EXPECT_EQ(textOf(s.presetMessage()), "已切换到「Kept」");
}

// A scene's devices hold their gains in the slider's range as config.json does: a hand-edited gain
// is brought into it when scenes.json or an imported file is read, and so is played when the scene
// is applied and written with the next write of either file.
TEST_F(RouterStoreScenesTest, GainsOfAScenesDevicesAreBroughtIntoRangeWhenRead)
{
    // Builds a scene list holding one scene and sets that device's system gain to 5. Every later
    // check expects the gain to be clamped to 1.0.
    const auto tooLoud = [](const std::string& name) {
        auto json = nlohmann::json::parse(encoded({ scene(name, { device("Loud") }) }));
        json[0]["devices"][0]["sourceGains"] = { { SourceKey::systemGlobal, 5 } };
        return json.dump();
    };
    // The store is rebuilt so that the scenes.json holding the loud gain is read at start, and the
    // calls are fresh so that startGains reflects only the switches below.
    store.reset();
    forgetFiles();
    std::filesystem::create_directories(appSupport());
    ASSERT_TRUE(FileContents::write(scenesPath(), tooLoud("Stored")));
    calls = std::make_shared<EngineCalls>();
    auto& s = makeStore(observedEngines(calls));
    s.start();
    const auto file = outside.path() / "in.json";
    ASSERT_TRUE(FileContents::write(file, tooLoud("Imported")));
    panels->answerOpen(file);
    // The import appends a second scene, read through the same clamp.
    s.importPresets();

    ASSERT_EQ(s.presets().size(), 2u);
    // The file already holds 1.0 for both scenes, so the import's write stored the clamped gains.
    const auto written = nlohmann::json::parse(scenesFile().bytes);
    for (size_t i = 0; i < 2; ++i) {
        const auto preset = s.presets()[i];
        SCOPED_TRACE(preset.name);
        EXPECT_EQ(preset.devices[0].sourceGains.at(SourceKey::systemGlobal), 1.0);
        EXPECT_EQ(written[i]["devices"][0]["sourceGains"][SourceKey::systemGlobal], 1.0);
        // Applying each scene passes the clamped gain to the engine and writes it into
        // config.json.
        s.applyPreset(preset);
        EXPECT_EQ(calls->startGains.at(SourceKey::systemGlobal), 1.0);
        EXPECT_EQ(savedJson()[0]["sourceGains"][SourceKey::systemGlobal], 1.0);
    }
}

TEST_F(RouterStoreScenesTest, ApplyingAnEmptySceneStopsEverythingAndSavesNoDevices)
{
    auto& s = started();
    s.addDevice();
    const auto before = s.configs();
    s.applyPreset(scene("Quiet"));

    EXPECT_TRUE(s.configs().empty());
    // With no devices there is nothing to select.
    EXPECT_EQ(s.selectedID(), std::nullopt);
    EXPECT_TRUE(s.runtimes().empty());
    for (const auto& c : before)
        EXPECT_EQ(s.statuses().at(c.id), DeviceStatus::off());
    EXPECT_EQ(savedJson(), nlohmann::json::array());
    EXPECT_EQ(machine->ioProcCount(), 0u);
    // rfind with position 0 tests for the prefix only at the start, so any uid that begins with it
    // fails the check.
    for (const auto& d : AudioSystem::devices())
        EXPECT_NE(d.uid.rfind("Quilder-", 0), 0u) << d.uid;
    EXPECT_EQ(textOf(s.presetMessage()), "已切换到「Quiet」");
}

TEST_F(RouterStoreScenesTest, ApplyingWhileRecordingEndsTheRecordingWithItsFile)
{
    store.reset();
    forgetFiles();
    // The store is rebuilt with the default factory, because the observed engines cannot record.
    auto& s = makeStore(); // real engines: only a mixer engine records
    s.start();
    const Uuid id = s.configs().front().id;
    ASSERT_TRUE(s.usesMixer(id));
    s.toggleRecording(id);
    ASSERT_TRUE(s.recording()) << textOf(s.recordingMessage()).value_or("");
    // Twenty cycles of 512 frames at 4 bytes per frame come to about 40960 bytes, so the later
    // check against 20 × 512 = 10240 bytes is a loose lower bound.
    machine->step(20);

    s.applyPreset(scene("Elsewhere", { device("Next") }));

    EXPECT_FALSE(s.recording());
    EXPECT_FALSE(s.recordingStartedAt());
    ASSERT_TRUE(s.lastRecordingURL());
    EXPECT_EQ(textOf(s.recordingMessage()), "已保存 " + s.lastRecordingURL()->filename().string());
    EXPECT_GT(std::filesystem::file_size(*s.lastRecordingURL()), 20 * 512u);
    // The scene's own device is running after the switch.
    EXPECT_EQ(s.statuses().at(s.configs().front().id), DeviceStatus::running());
}

// ---- Deleting

TEST_F(RouterStoreScenesTest, DeletingRemovesTheSceneWithThatId)
{
    const auto a = scene("A"), b = scene("B");
    auto twin = scene("B twin");
    // The twin shares b's id, so a list holding both has two scenes with one id.
    twin.id = b.id;

    struct Case {
        const char* name;
        std::vector<Preset> before;
        Uuid deleted;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        { "one scene", { a, b }, a.id, { "B" } },
        { "an unknown id", { a, b }, Uuid::random(), { "A", "B" } },
        // The file's second scene under that id got an id of its own when it was read.
        { "scenes that share an id in the file go one at a time", { a, b, twin }, b.id, { "A", "B twin" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = startedWith(c.before);
        // Removing the file after start means expectScenesSaved can only pass if the delete itself
        // rewrote scenes.json, even for an unknown id.
        std::filesystem::remove(scenesPath());
        s.deletePreset(c.deleted);
        EXPECT_EQ(namesOf(s.presets()), c.after);
        // A delete reports nothing when it succeeds.
        EXPECT_EQ(textOf(s.presetMessage()), std::nullopt);
        expectScenesSaved();
    }
}

// ---- Telling whether "scenes.json" was written

// Each operation that changes the scene list tells its success only when "scenes.json" was
// written; otherwise what was not saved and why: a full disk (here a file-size limit), a link that
// leads nowhere, a file that could not be read and is left alone.
TEST_F(RouterStoreScenesTest, EachSceneChangeTellsWhetherItWasSaved)
{
    const auto kept = scene("Kept", { device("Desk") });
    const auto importFile = outside.path() / "in.json";
    ASSERT_TRUE(FileContents::write(importFile, encoded({ scene("Imported") })));
    const auto keptFile = outside.path() / "kept.json";
    ASSERT_TRUE(FileContents::write(keptFile, encoded({ kept })));

    // Kind selects how the write of scenes.json is made to fail, or not to fail, during the
    // operation.
    enum class Kind { written, fullDisk, linkToNowhere, leftAlone };
    struct Failure {
        const char* name;
        Kind kind;
        std::optional<std::string> cause; // none: the file is written
    };
    // The expected causes come from ErrorText for EFBIG and ENOENT, so the test does not repeat
    // their wording.
    const Failure failures[] = {
        { "written", Kind::written, std::nullopt },
        { "a full disk", Kind::fullDisk, ErrorText::cause(EFBIG) },
        { "a link that leads nowhere", Kind::linkToNowhere, ErrorText::cause(ENOENT) },
        { "an unreadable file left alone", Kind::leftAlone, "scenes.json 读不出来，为免覆盖原文件没有写入" },
    };
    struct Operation {
        const char* name;
        std::function<void(RouterStore&)> run;
        std::optional<std::string> done;
        std::string notSaved;
    };
    // "done" is the message expected on success (delete has none), and "notSaved" is the start of
    // the message expected on failure.
    const Operation operations[] = {
        { "save", [](RouterStore& s) { s.savePreset("FullScene"); }, "已保存「FullScene」",
            "场景「FullScene」" },
        { "overwrite", [](RouterStore& s) { s.savePreset("Kept"); }, "已保存「Kept」", "场景「Kept」" },
        { "delete", [&](RouterStore& s) { s.deletePreset(kept.id); }, std::nullopt, "删除「Kept」" },
        { "import",
            [&](RouterStore& s) {
                panels->answerOpen(importFile);
                s.importPresets();
            },
            "已导入 1 个场景", "导入的场景" },
    };
    // Every kind of failure is run against every operation: 4 × 4 = 16 runs.
    for (const auto& failure : failures)
        for (const auto& op : operations) {
            SCOPED_TRACE(std::string(failure.name) + ", " + op.name);
            RouterStore* s = nullptr;
            if (failure.kind == Kind::leftAlone) {
                store.reset();
                forgetFiles();
                ASSERT_TRUE(FileContents::write(scenesPath(), "not a scene list"));
                // keepCopy answers "no path" only while this store is made, and it is cleared
                // right after so that later stores do not see it.
                keepCopy
                    = [](const std::filesystem::path&) { return std::optional<std::filesystem::path>(); };
                s = &makeStore(observedEngines(calls));
                keepCopy = nullptr;
                // The scene to overwrite and delete, in the store only.
                panels->answerOpen(keptFile);
                s->importPresets();
                ASSERT_EQ(s->presets(), std::vector<Preset> { kept });
            } else {
                s = &startedWith({ kept });
            }
            // Clearing the message leaves only what the operation says to be checked.
            s->setPresetMessage(std::nullopt);
            if (failure.kind == Kind::linkToNowhere) {
                std::filesystem::remove(scenesPath());
                // The link points into a folder that does not exist, so writing through it fails
                // with ENOENT.
                std::filesystem::create_symlink(outside.path() / "nowhere" / "scenes.json", scenesPath());
            }
            // The bytes before the operation are kept to show that a failed write leaves the file
            // as it was.
            const auto before = scenesFile();
            {
                // The one-byte limit exists only while the operation runs and is lifted before the
                // checks.
                std::optional<FileSizeLimit> full;
                if (failure.kind == Kind::fullDisk)
                    full.emplace(1);
                op.run(*s);
            }
            if (failure.cause) {
                // For example, a failed save reads "场景「FullScene」没能保存：" followed by the cause.
                EXPECT_EQ(textOf(s->presetMessage()), op.notSaved + "没能保存：" + *failure.cause);
                EXPECT_EQ(scenesFile().bytes, before.bytes);
            } else {
                EXPECT_EQ(textOf(s->presetMessage()), op.done);
                expectScenesSaved();
            }
        }
}

// A scene change held back by a failed write reaches "scenes.json" later (at the retry, or with
// the next write of the list): the message that it was not saved goes then; other messages stay.
TEST_F(RouterStoreScenesTest, TheMessageThatAChangeWasNotSavedGoesOnceItIsWritten)
{
    const auto kept = scene("Kept", { device("Desk") });
    // The retry advances the clock by the store's retry interval so that the held-back write is
    // tried again.
    const auto retry = [this](RouterStore&) { advance(RouterStore::writeRetryInterval.count()); };
    struct Case {
        const char* name;
        std::function<void(RouterStore&)> then; // once the disk has room again
        std::optional<std::string> message;
    };
    // Only the message saying the change was not saved goes away; a message told in between, such
    // as an export or a switch, stays.
    const Case cases[] = {
        { "the retry", retry, std::nullopt },
        { "a delete that is saved", [&](RouterStore& s) { s.deletePreset(kept.id); }, std::nullopt },
        { "an export told before the retry",
            [&](RouterStore& s) {
                panels->answerSave(outside.path() / "out.json");
                s.exportPresets();
                retry(s);
            },
            "已导出到 out.json" },
        { "a switch told before the retry",
            [&](RouterStore& s) {
                s.applyPreset(kept);
                retry(s);
            },
            "已切换到「Kept」" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = startedWith({ kept });
        {
            // The one-byte limit makes the save of "FullScene" fail, which leaves a not-saved
            // message and a pending write.
            FileSizeLimit full(1);
            s.savePreset("FullScene");
        }
        ASSERT_EQ(textOf(s.presetMessage()), "场景「FullScene」没能保存：" + ErrorText::cause(EFBIG));
        c.then(s);
        EXPECT_EQ(textOf(s.presetMessage()), c.message);
        // No write is left pending once the change has reached the file.
        EXPECT_TRUE(s.failedWrites().empty());
        expectScenesSaved();
    }
}
