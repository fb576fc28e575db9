// Scenes on the simulated machine: saving, switching (real engines stopped and started again),
// deleting, exporting and importing through scripted file panels, and "scenes.json" after each.
#include "ScenesFixture.h"
#include "support/FileModes.h"
#include "support/FileSizeLimit.h"
#include "support/UnprivilegedRun.h"

#include "Platform/ErrorText.h"


#include <cerrno>
#include <functional>

namespace {

std::vector<std::string> namesOf(const std::vector<Preset>& presets)
{
    std::vector<std::string> names;
    for (const auto& p : presets)
        names.push_back(p.name);
    return names;
}

Preset scene(const std::string& name, std::vector<VirtualDeviceConfig> devices = {})
{
    Preset p;
    p.name = name;
    p.devices = std::move(devices);
    p.createdAt = Date { ReferenceClock::duration { 700000000.25 } };
    return p;
}

// Listing its linked source, as a device read from a file does.
VirtualDeviceConfig device(const std::string& name, bool enabled = true)
{
    VirtualDeviceConfig c;
    c.name = name;
    c.enabled = enabled;
    c.sources = { SourceKey::systemGlobal };
    return c;
}

std::string encoded(const std::vector<Preset>& presets)
{
    return *ModelJson::encodePresets(presets);
}

}

class RouterStoreScenesTest : public ScenesFixture {
protected:
    // A started store whose "scenes.json" holds these scenes before it starts.
    RouterStore& startedWith(const std::vector<Preset>& presets)
    {
        store.reset();
        forgetFiles();
        std::filesystem::create_directories(appSupport());
        EXPECT_TRUE(ModelFiles::savePresets(scenesPath(), presets));
        calls = std::make_shared<EngineCalls>();
        auto& s = makeStore(observedEngines(calls));
        s.start();
        return s;
    }

    FileContents scenesFile() const { return FileContents::read(scenesPath()); }

    // "scenes.json" holds exactly the store's scenes, compact.
    void expectScenesSaved() const
    {
        const auto file = scenesFile();
        ASSERT_EQ(file.status, FileContents::Status::ok);
        EXPECT_EQ(file.bytes, encoded(store->presets()));
        EXPECT_EQ(file.bytes.find('\n'), std::string::npos);
    }
};

// ---- Saving

TEST_F(RouterStoreScenesTest, SavingByTrimmedName)
{
    struct Case {
        const char* name;
        std::vector<std::string> before; // saved first, in order
        std::string saved;
        std::vector<std::string> after;
        std::optional<std::string> message;
    };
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
        auto& s = started();
        for (const auto& name : c.before)
            s.savePreset(name);
        s.savePreset(c.saved);
        EXPECT_EQ(namesOf(s.presets()), c.after);
        EXPECT_EQ(s.presetMessage(), c.message);
        if (c.after.empty())
            EXPECT_EQ(scenesFile().status, FileContents::Status::missing);
        else
            expectScenesSaved();
        for (const auto& p : s.presets())
            EXPECT_EQ(p.devices, s.configs());
    }
}

TEST_F(RouterStoreScenesTest, OverwritingKeepsThePlaceAndTakesTheNewDevicesIdAndTime)
{
    auto& s = started();
    s.savePreset("Morning");
    s.savePreset("Evening");
    const Preset first = s.presets().front();

    const Uuid id = s.configs().front().id;
    s.rename(id, "Renamed");
    s.addDevice();
    s.savePreset(" Morning ");

    ASSERT_EQ(namesOf(s.presets()), (std::vector<std::string> { "Morning", "Evening" }));
    const Preset& second = s.presets().front();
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
    const int stopsBefore = calls->stops;
    const int startsBefore = calls->starts;

    const auto live = device("Live");
    const Preset target = scene("Show", { device("Backup", false), live });
    s.applyPreset(target);

    EXPECT_GT(calls->stops, stopsBefore);
    EXPECT_EQ(calls->starts, startsBefore + 1);
    EXPECT_EQ(calls->deviceName, "Live");
    EXPECT_EQ(s.configs(), target.devices);
    EXPECT_EQ(s.selectedID(), target.devices[0].id);
    EXPECT_EQ(savedJson(), storeJson());
    EXPECT_EQ(s.presets(), presetsBefore);
    EXPECT_EQ(s.presetMessage(), "已切换到「Show」");

    EXPECT_EQ(s.statuses().at(before[0].id), DeviceStatus::off());
    EXPECT_EQ(s.statuses().at(live.id), DeviceStatus::running());
    EXPECT_EQ(s.runtimes().size(), 1u);
    EXPECT_TRUE(s.runtimes().contains(live.id));
    EXPECT_FALSE(deviceNamed("Tavrine"));
    EXPECT_TRUE(deviceNamed("Live"));
    EXPECT_FALSE(deviceNamed("Backup"));

    // The new device carries the machine's sound.
    machine->stepSeconds(0.5);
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
    EXPECT_EQ(s.presetMessage(), "已切换到「Kept」");
}

// A scene's devices hold their gains in the slider's range as config.json does: a hand-edited gain
// is brought into it when scenes.json or an imported file is read, and so is played when the scene
// is applied and written with the next write of either file.
TEST_F(RouterStoreScenesTest, GainsOfAScenesDevicesAreBroughtIntoRangeWhenRead)
{
    const auto tooLoud = [](const std::string& name) {
        auto json = nlohmann::json::parse(encoded({ scene(name, { device("Loud") }) }));
        json[0]["devices"][0]["sourceGains"] = { { SourceKey::systemGlobal, 5 } };
        return json.dump();
    };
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
    s.importPresets();

    ASSERT_EQ(s.presets().size(), 2u);
    const auto written = nlohmann::json::parse(scenesFile().bytes);
    for (size_t i = 0; i < 2; ++i) {
        const auto preset = s.presets()[i];
        SCOPED_TRACE(preset.name);
        EXPECT_EQ(preset.devices[0].sourceGains.at(SourceKey::systemGlobal), 1.0);
        EXPECT_EQ(written[i]["devices"][0]["sourceGains"][SourceKey::systemGlobal], 1.0);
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
    EXPECT_EQ(s.selectedID(), std::nullopt);
    EXPECT_TRUE(s.runtimes().empty());
    for (const auto& c : before)
        EXPECT_EQ(s.statuses().at(c.id), DeviceStatus::off());
    EXPECT_EQ(savedJson(), nlohmann::json::array());
    EXPECT_EQ(machine->ioProcCount(), 0u);
    for (const auto& d : AudioSystem::devices())
        EXPECT_NE(d.uid.rfind("Quilder-", 0), 0u) << d.uid;
    EXPECT_EQ(s.presetMessage(), "已切换到「Quiet」");
}

TEST_F(RouterStoreScenesTest, ApplyingWhileRecordingEndsTheRecordingWithItsFile)
{
    store.reset();
    forgetFiles();
    auto& s = makeStore(); // real engines: only a mixer engine records
    s.start();
    const Uuid id = s.configs().front().id;
    ASSERT_TRUE(s.usesMixer(id));
    s.toggleRecording(id);
    ASSERT_TRUE(s.recording()) << s.recordingMessage().value_or("");
    machine->step(20);

    s.applyPreset(scene("Elsewhere", { device("Next") }));

    EXPECT_FALSE(s.recording());
    EXPECT_FALSE(s.recordingStartedAt());
    ASSERT_TRUE(s.lastRecordingURL());
    EXPECT_EQ(s.recordingMessage(), "已保存 " + s.lastRecordingURL()->filename().string());
    EXPECT_GT(std::filesystem::file_size(*s.lastRecordingURL()), 20 * 512u);
    EXPECT_EQ(s.statuses().at(s.configs().front().id), DeviceStatus::running());
}

// ---- Deleting

TEST_F(RouterStoreScenesTest, DeletingRemovesTheSceneWithThatId)
{
    const auto a = scene("A"), b = scene("B");
    auto twin = scene("B twin");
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
        std::filesystem::remove(scenesPath());
        s.deletePreset(c.deleted);
        EXPECT_EQ(namesOf(s.presets()), c.after);
        EXPECT_EQ(s.presetMessage(), std::nullopt);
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

    enum class Kind { written, fullDisk, linkToNowhere, leftAlone };
    struct Failure {
        const char* name;
        Kind kind;
        std::optional<std::string> cause; // none: the file is written
    };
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
    for (const auto& failure : failures)
        for (const auto& op : operations) {
            SCOPED_TRACE(std::string(failure.name) + ", " + op.name);
            RouterStore* s = nullptr;
            if (failure.kind == Kind::leftAlone) {
                store.reset();
                forgetFiles();
                ASSERT_TRUE(FileContents::write(scenesPath(), "not a scene list"));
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
            s->setPresetMessage(std::nullopt);
            if (failure.kind == Kind::linkToNowhere) {
                std::filesystem::remove(scenesPath());
                std::filesystem::create_symlink(outside.path() / "nowhere" / "scenes.json", scenesPath());
            }
            const auto before = scenesFile();
            {
                std::optional<FileSizeLimit> full;
                if (failure.kind == Kind::fullDisk)
                    full.emplace(1);
                op.run(*s);
            }
            if (failure.cause) {
                EXPECT_EQ(s->presetMessage(), op.notSaved + "没能保存：" + *failure.cause);
                EXPECT_EQ(scenesFile().bytes, before.bytes);
            } else {
                EXPECT_EQ(s->presetMessage(), op.done);
                expectScenesSaved();
            }
        }
}

// ---- Exporting

TEST_F(RouterStoreScenesTest, ExportWritesTheSceneListWhereThePanelSays)
{
    auto& s = started();
    s.savePreset("导出的场景");
    s.savePreset("Second");
    const auto target = outside.path() / "mine.json";
    ASSERT_TRUE(FileContents::write(target, "an older, longer file that is replaced whole"));
    panels->answerSave(target);

    s.exportPresets();

    ASSERT_EQ(panels->saveRequests().size(), 1u);
    EXPECT_EQ(panels->saveRequests()[0], (SavePanelRequest { "Tavrine-scenes.json", FileType::json }));
    EXPECT_EQ(FileContents::read(target).bytes, scenesFile().bytes);
    EXPECT_EQ(FileContents::read(target).bytes, encoded(s.presets()));
    EXPECT_EQ(s.presetMessage(), "已导出到 mine.json");
}

// A cancelled export says nothing; one that cannot write says why, and writes nothing.
TEST_F(RouterStoreScenesTest, ExportThatIsCancelledSaysNothingAndOneThatCannotWriteSaysWhy)
{
    struct Case {
        const char* name;
        std::optional<std::filesystem::path> answer;
        std::string message;
    };
    const Case cases[] = {
        { "cancelled", std::nullopt, "已保存「A」" },
        { "an empty answer", std::filesystem::path(), "已保存「A」" },
        { "a missing folder", outside.path() / "gone" / "x.json", "导出失败：文件或文件夹不存在" },
        { "a folder in the way", outside.path(), "导出失败：那里是一个文件夹" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = started();
        s.savePreset("A");
        const auto listing = [&] {
            std::vector<std::filesystem::path> files;
            for (const auto& e : std::filesystem::recursive_directory_iterator(outside.path()))
                files.push_back(e.path());
            return files;
        };
        const auto filesBefore = listing();
        panels->answerSave(c.answer);
        s.exportPresets();
        EXPECT_EQ(s.presetMessage(), c.message);
        EXPECT_EQ(listing(), filesBefore);
    }
}

// Replacing an earlier export on a full disk (here: a file-size limit) leaves the earlier file
// whole, and nothing beside it.
TEST_F(RouterStoreScenesTest, ExportThatFailsOverAnEarlierFileLeavesItWhole)
{
    auto& s = started();
    s.savePreset("A long enough scene name to pass the limit");
    const auto target = outside.path() / "mine.json";
    const std::string earlier = encoded({ scene("Earlier") });
    ASSERT_TRUE(FileContents::write(target, earlier));
    panels->answerSave(target);
    {
        FileSizeLimit full(16);
        s.exportPresets();
    }
    EXPECT_EQ(FileContents::read(target).bytes, earlier);
    EXPECT_EQ(s.presetMessage(), "导出失败：文件超过了大小上限");
    EXPECT_EQ(std::distance(
                  std::filesystem::directory_iterator(outside.path()), std::filesystem::directory_iterator()),
        1);

    // Through a link the user keeps there, the file it leads to is replaced and the link stays.
    const auto link = outside.path() / "link.json";
    std::filesystem::create_symlink(target, link);
    panels->answerSave(link);
    s.exportPresets();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(FileContents::read(target).bytes, encoded(s.presets()));
    EXPECT_EQ(s.presetMessage(), "已导出到 link.json");
}

// An export that replaces a file keeps its permissions (and one through a link, its target's);
// a new export gets what the umask allows.
TEST_F(RouterStoreScenesTest, ExportKeepsThePermissionsOfTheFileItReplaces)
{
    const ScopedUmask umask(022);
    auto& s = started();
    s.savePreset("A");
    const auto earlier = outside.path() / "private.json";
    ASSERT_TRUE(FileContents::write(earlier, "[]"));
    ASSERT_EQ(chmod(earlier.c_str(), 0600), 0);
    const auto link = outside.path() / "link.json";
    std::filesystem::create_symlink(earlier, link);
    const auto fresh = outside.path() / "new.json";
    for (const auto& place : { earlier, link, fresh }) {
        SCOPED_TRACE(place.filename());
        panels->answerSave(place);
        s.exportPresets();
        EXPECT_EQ(s.presetMessage(), "已导出到 " + place.filename().string());
        EXPECT_EQ(FileContents::read(place).bytes, encoded(s.presets()));
    }
    EXPECT_EQ(fileMode(earlier), 0600u);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(fileMode(fresh), 0644u);
}

// Any name the folder takes will do, the longest too (255 bytes, here 83 Chinese characters).
TEST_F(RouterStoreScenesTest, ExportUnderTheLongestNameAFolderTakes)
{
    auto& s = started();
    s.savePreset("A");
    std::string name = "x";
    for (int i = 0; i < 83; ++i)
        name += "长";
    name += ".json";
    ASSERT_EQ(name.size(), 255u);
    const auto target = outside.path() / name;
    ASSERT_TRUE(FileContents::write(target, "an earlier export"));
    panels->answerSave(target);
    s.exportPresets();
    EXPECT_EQ(s.presetMessage(), "已导出到 " + name);
    EXPECT_EQ(FileContents::read(target).bytes, encoded(s.presets()));
    EXPECT_EQ(std::distance(
                  std::filesystem::directory_iterator(outside.path()), std::filesystem::directory_iterator()),
        1);
}

// ---- Importing

TEST_F(RouterStoreScenesTest, ImportAppendsScenesWithNewNamesAndCountsTheFile)
{
    const auto morning = scene("Morning", { device("Desk") });
    const auto evening = scene("Evening", { device("Stage"), device("Spare", false) });
    auto eveningAgain = scene("Evening", { device("Other") });
    auto morningInFile = scene("Morning", { device("Replaced?") });
    auto clash = scene("Night"); // another name under a taken id
    clash.id = morning.id;

    struct Case {
        const char* name;
        std::vector<Preset> before;
        std::vector<Preset> file;
        std::vector<std::string> after;
        std::string message;
    };
    const Case cases[] = {
        { "new scenes are appended in file order", { morning }, { evening, scene("Late") },
            { "Morning", "Evening", "Late" }, "已导入 2 个场景" },
        { "the second of two new scenes with one name is skipped, still counted", {},
            { evening, eveningAgain }, { "Evening" }, "已导入 2 个场景" },
        { "scenes whose names exist add nothing", { morning, evening }, { morningInFile, eveningAgain },
            { "Morning", "Evening" }, "已导入 2 个场景" },
        { "an empty list", { morning }, {}, { "Morning" }, "已导入 0 个场景" },
        { "a taken id under a new name", { morning }, { clash }, { "Morning", "Night" }, "已导入 1 个场景" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = startedWith(c.before);
        const auto file = outside.path() / "in.json";
        ASSERT_TRUE(FileContents::write(file, encoded(c.file)));
        std::filesystem::remove(scenesPath());
        panels->answerOpen(file);

        s.importPresets();

        EXPECT_EQ(namesOf(s.presets()), c.after);
        EXPECT_EQ(s.presetMessage(), c.message);
        expectScenesSaved();
        // Scenes already there are untouched; added ones come as the file has them.
        for (size_t i = 0; i < c.before.size(); ++i)
            EXPECT_EQ(s.presets()[i], c.before[i]);
        for (size_t i = c.before.size(); i < s.presets().size(); ++i) {
            const auto& added = s.presets()[i];
            const auto same
                = std::ranges::find_if(c.file, [&](const Preset& p) { return p.name == added.name; });
            ASSERT_NE(same, c.file.end());
            EXPECT_EQ(added.devices, same->devices);
            EXPECT_EQ(added.createdAt, same->createdAt);
            const bool taken
                = std::ranges::any_of(c.before, [&](const Preset& p) { return p.id == same->id; });
            if (taken)
                EXPECT_NE(added.id, same->id);
            else
                EXPECT_EQ(added.id, same->id);
        }
    }
}

TEST_F(RouterStoreScenesTest, ImportedSceneUnderATakenIdIsDeletedOnItsOwn)
{
    const auto morning = scene("Morning");
    auto clash = scene("Night");
    clash.id = morning.id;
    auto& s = startedWith({ morning });
    const auto file = outside.path() / "clash.json";
    ASSERT_TRUE(FileContents::write(file, encoded({ clash })));
    panels->answerOpen(file);
    s.importPresets();
    ASSERT_EQ(s.presets().size(), 2u);

    s.deletePreset(s.presets()[1].id);
    EXPECT_EQ(s.presets(), std::vector<Preset> { morning });
    s.deletePreset(morning.id);
    EXPECT_TRUE(s.presets().empty());
    expectScenesSaved();
}

TEST_F(RouterStoreScenesTest, ImportThatIsCancelledOrUnreadableLosesNothing)
{
    const auto kept = std::vector<Preset> { scene("Kept", { device("Desk") }) };
    const auto complete = nlohmann::json::parse(encoded({ scene("New") }));
    auto withoutDate = complete;
    withoutDate[0].erase("createdAt");
    auto wrongType = complete;
    wrongType[0]["name"] = 5;

    struct Case {
        const char* name;
        std::optional<std::string> contents; // none: the panel is cancelled
        std::optional<std::string> message;
    };
    const std::string failed = "导入失败：文件格式不对";
    const Case cases[] = {
        { "cancelled", std::nullopt, std::nullopt },
        { "not JSON", "{ scenes", failed },
        { "an object, not a list", complete[0].dump(), failed },
        { "a scene without its date", withoutDate.dump(), failed },
        { "a name that is not text", wrongType.dump(), failed },
        { "an empty file", "", failed },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = startedWith(kept);
        const auto bytesBefore = scenesFile().bytes;
        const auto file = outside.path() / "bad.json";
        if (c.contents) {
            ASSERT_TRUE(FileContents::write(file, *c.contents));
            panels->answerOpen(file);
        } else {
            panels->answerOpen(std::nullopt);
        }
        s.importPresets();
        EXPECT_EQ(s.presets(), kept);
        EXPECT_EQ(s.presetMessage(), c.message);
        EXPECT_EQ(scenesFile().bytes, bytesBefore);
    }
    for (const auto& request : panels->openRequests())
        EXPECT_EQ(request, OpenPanelRequest { FileType::json });
}

// A place the panel gave that cannot be read says why; the format is wrong only for what was read.
TEST_F(RouterStoreScenesTest, ImportOfAFileThatCannotBeReadSaysWhy)
{
    namespace fs = std::filesystem;
    const auto kept = std::vector<Preset> { scene("Kept", { device("Desk") }) };
    const fs::path dir = outside.path();
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directories(dir / "folder.json");
    // Links lead by relative paths: the other user may not pass the folders above this one.
    fs::create_symlink("folder.json", dir / "to-folder.json");
    fs::create_symlink("loop-b.json", dir / "loop-a.json");
    fs::create_symlink("loop-a.json", dir / "loop-b.json");
    fs::create_symlink("/dev/null", dir / "to-null.json");
    // A valid scene file that only its owner may read; its reader here is another user.
    ASSERT_TRUE(FileContents::write(dir / "private.json", encoded({ scene("New") })));
    fs::permissions(dir / "private.json", fs::perms::none);

    struct Case {
        const char* name;
        fs::path place; // relative to the folder
        int error;
    };
    const Case cases[] = {
        { "no permission", "private.json", EACCES },
        { "gone", "vanished.json", ENOENT },
        { "a folder", "folder.json", EISDIR },
        { "a link to a folder", "to-folder.json", EISDIR },
        { "a loop of links", "loop-a.json", ELOOP },
        { "a link to a device", "to-null.json", EINVAL },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = startedWith(kept);
        const auto bytesBefore = scenesFile().bytes;
        const auto outcome = UnprivilegedRun::text(dir, [&] {
            panels->answerOpen(c.place);
            s.importPresets();
            return s.presetMessage().value_or("(none)") + (s.presets() == kept ? "" : " (scenes changed)");
        });
        EXPECT_EQ(outcome, "导入失败：" + ErrorText::cause(c.error));
        EXPECT_EQ(scenesFile().bytes, bytesBefore);
    }

    // Its owner reads the same file.
    auto& s = startedWith(kept);
    fs::permissions(dir / "private.json", fs::perms::owner_read);
    panels->answerOpen(dir / "private.json");
    s.importPresets();
    EXPECT_EQ(s.presetMessage(), "已导入 1 个场景");
}
