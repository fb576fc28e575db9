// Scenes exported to and imported from files the user picks in the scripted file panels: what
// is written, what is taken in, and what the user is told when either cannot be done.
#include "RouterStoreScenesTest.h"
#include "support/FileModes.h"
#include "support/FileSizeLimit.h"
#include "support/UnprivilegedRun.h"

#include "Platform/ErrorText.h"

#include <cerrno>
#include <set>

// ---- Exporting

TEST_F(RouterStoreScenesTest, ExportWritesTheSceneListWhereThePanelSays)
{
    // A non-Latin scene name is saved with the others, so the export has to carry it byte for
    // byte.
    auto& s = started();
    s.savePreset("导出的场景");
    s.savePreset("Second");
    const auto target = outside.path() / "mine.json";
    // The target already holds a longer text. Matching the exact encoding afterwards shows the
    // file was replaced whole, with no tail of the old text.
    ASSERT_TRUE(FileContents::write(target, "an older, longer file that is replaced whole"));
    panels->answerSave(target);

    s.exportPresets();

    // Exactly one save panel is asked for, suggesting "Tavrine-scenes.json" as a JSON file.
    ASSERT_EQ(panels->saveRequests().size(), 1u);
    EXPECT_EQ(panels->saveRequests()[0], (SavePanelRequest { "Tavrine-scenes.json", FileType::json }));
    // The export holds the same compact bytes as scenes.json, and the message names only the file,
    // not its folder.
    EXPECT_EQ(FileContents::read(target).bytes, scenesFile().bytes);
    EXPECT_EQ(FileContents::read(target).bytes, encoded(s.presets()));
    EXPECT_EQ(textOf(s.presetMessage()), "已导出到 mine.json");
}

// A cancelled export says nothing; one that cannot write says why, and writes nothing.
TEST_F(RouterStoreScenesTest, ExportThatIsCancelledSaysNothingAndOneThatCannotWriteSaysWhy)
{
    struct Case {
        const char* name;
        std::optional<std::filesystem::path> answer;
        std::string message;
    };
    // Cancelling and an empty path both leave the message from saving "A" as it was. A missing
    // folder and a directory at the name each report their cause.
    const Case cases[] = {
        { "cancelled", std::nullopt, "已保存「A」" },
        { "an empty answer", std::filesystem::path(), "已保存「A」" },
        { "a missing folder", outside.path() / "gone" / "x.json", "导出失败：文件或文件夹不存在" },
        { "a folder in the way", outside.path() / "folder.json", "导出失败：那里是一个文件夹" },
    };
    // The directory is made once, before the loop, and every case shares it.
    std::filesystem::create_directory(outside.path() / "folder.json");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = started();
        s.savePreset("A");
        // The listing is recursive and taken before and after each export, so it proves that no
        // file, temporary ones included, was left anywhere.
        const auto listing = [&] {
            std::vector<std::filesystem::path> files;
            for (const auto& e : std::filesystem::recursive_directory_iterator(outside.path()))
                files.push_back(e.path());
            return files;
        };
        const auto filesBefore = listing();
        panels->answerSave(c.answer);
        s.exportPresets();
        EXPECT_EQ(textOf(s.presetMessage()), c.message);
        EXPECT_EQ(listing(), filesBefore);
    }
}

// The export is a JSON file whatever it was named: a name that does not end in ".json", in any
// letter case, gets it, and the message names the file written.
TEST_F(RouterStoreScenesTest, ExportNamesItsFileAsAJsonFile)
{
    struct Case {
        const char* named;
        const char* written;
    };
    // ".json" is appended unless the name already ends in it, in any case, so "Mine.JSON" stays as
    // it is while "myjson" gets ".json".
    const Case cases[] = {
        { "plain", "plain.json" },
        { "scenes.txt", "scenes.txt.json" },
        { "myjson", "myjson.json" },
        { "mine.json", "mine.json" },
        { "Mine.JSON", "Mine.JSON" },
    };
    auto& s = started();
    s.savePreset("A");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        panels->answerSave(outside.path() / c.named);
        s.exportPresets();
        EXPECT_EQ(textOf(s.presetMessage()), "已导出到 " + std::string(c.written));
        EXPECT_EQ(FileContents::read(outside.path() / c.written).bytes, encoded(s.presets()));
    }
    // Only the five names written are there: nothing exists under the names as typed.
    std::set<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(outside.path()))
        files.insert(e.path().filename().string());
    EXPECT_EQ(files,
        (std::set<std::string> { "plain.json", "scenes.txt.json", "myjson.json", "mine.json", "Mine.JSON" }));
}

// Replacing an earlier export on a full disk (here: a file-size limit) leaves the earlier file
// whole, and nothing beside it.
TEST_F(RouterStoreScenesTest, ExportThatFailsOverAnEarlierFileLeavesItWhole)
{
    auto& s = started();
    // The long name makes the encoded scenes longer than the 16-byte limit set below.
    s.savePreset("A long enough scene name to pass the limit");
    const auto target = outside.path() / "mine.json";
    const std::string earlier = encoded({ scene("Earlier") });
    ASSERT_TRUE(FileContents::write(target, earlier));
    panels->answerSave(target);
    {
        // The size limit lasts only for this block and is lifted when `full` goes out of scope,
        // before the link case runs.
        FileSizeLimit full(16);
        s.exportPresets();
    }
    EXPECT_EQ(FileContents::read(target).bytes, earlier);
    EXPECT_EQ(textOf(s.presetMessage()), "导出失败：文件超过了大小上限");
    // One entry remains, mine.json, so the failed write left no temporary file beside it.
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
    EXPECT_EQ(textOf(s.presetMessage()), "已导出到 link.json");
}

// An export that replaces a file keeps its permissions (and one through a link, its target's);
// a new export gets what the umask allows.
TEST_F(RouterStoreScenesTest, ExportKeepsThePermissionsOfTheFileItReplaces)
{
    // With umask 022 a new file gets 0666 & ~022 = 0644, which is what the fresh export is checked
    // for.
    const ScopedUmask umask(022);
    auto& s = started();
    s.savePreset("A");
    const auto earlier = outside.path() / "private.json";
    ASSERT_TRUE(FileContents::write(earlier, "[]"));
    ASSERT_EQ(chmod(earlier.c_str(), 0600), 0);
    const auto link = outside.path() / "link.json";
    std::filesystem::create_symlink(earlier, link);
    const auto fresh = outside.path() / "new.json";
    // The loop exports over the 0600 file, then through the link to it, then to a new name. Both
    // replacements keep 0600 on the file itself.
    for (const auto& place : { earlier, link, fresh }) {
        SCOPED_TRACE(place.filename());
        panels->answerSave(place);
        s.exportPresets();
        EXPECT_EQ(textOf(s.presetMessage()), "已导出到 " + place.filename().string());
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
    // One byte for "x", 83 three-byte UTF-8 characters for 249 bytes, and five bytes for ".json"
    // add up to exactly 255.
    std::string name = "x";
    for (int i = 0; i < 83; ++i)
        name += "长";
    name += ".json";
    ASSERT_EQ(name.size(), 255u);
    const auto target = outside.path() / name;
    // The file exists beforehand, so this is a replacement; afterwards the folder must still hold
    // this single entry.
    ASSERT_TRUE(FileContents::write(target, "an earlier export"));
    panels->answerSave(target);
    s.exportPresets();
    EXPECT_EQ(textOf(s.presetMessage()), "已导出到 " + name);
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
    // Morning and Evening appear again under other contents, so the cases can show that an
    // existing name wins.
    auto clash = scene("Night"); // another name under a taken id
    clash.id = morning.id;

    struct Case {
        const char* name;
        std::vector<Preset> before;
        std::vector<Preset> file;
        std::vector<std::string> after;
        std::string message;
    };
    // The message counts the scenes read from the file, not those added. In the second case two
    // are read and one is added, yet the message says 2.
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
        // scenes.json is removed before the import, so that expectScenesSaved proves the import
        // itself wrote it.
        std::filesystem::remove(scenesPath());
        panels->answerOpen(file);

        s.importPresets();

        EXPECT_EQ(namesOf(s.presets()), c.after);
        EXPECT_EQ(textOf(s.presetMessage()), c.message);
        expectScenesSaved();
        // Scenes already there are untouched; added ones come as the file has them.
        for (size_t i = 0; i < c.before.size(); ++i)
            EXPECT_EQ(s.presets()[i], c.before[i]);
        // Each added scene is matched by name to the scene in the file. Its devices and date must
        // be equal, and it keeps its id unless an earlier scene already holds that id, in which
        // case it gets another one.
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

    // The imported scene now has an id of its own, so deleting it leaves Morning; deleting Morning
    // then empties the list.
    s.deletePreset(s.presets()[1].id);
    EXPECT_EQ(s.presets(), std::vector<Preset> { morning });
    s.deletePreset(morning.id);
    EXPECT_TRUE(s.presets().empty());
    expectScenesSaved();
}

TEST_F(RouterStoreScenesTest, ImportThatIsCancelledOrUnreadableLosesNothing)
{
    const auto kept = std::vector<Preset> { scene("Kept", { device("Desk") }) };
    // The valid encoding of one scene is parsed once, so each broken variant differs from it in a
    // single field.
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
    // Every file that was read but is in no stored format gives this one message. Cancelling gives
    // no message at all.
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
        // Whatever the outcome, the scenes in memory and the bytes of scenes.json stay as they
        // were before.
        EXPECT_EQ(s.presets(), kept);
        EXPECT_EQ(textOf(s.presetMessage()), c.message);
        EXPECT_EQ(scenesFile().bytes, bytesBefore);
    }
    // Every open panel asked for was filtered to JSON.
    for (const auto& request : panels->openRequests())
        EXPECT_EQ(request, OpenPanelRequest { FileType::json });
}

// A place the panel gave that cannot be read says why; the format is wrong only for what was read.
TEST_F(RouterStoreScenesTest, ImportOfAFileThatCannotBeReadSaysWhy)
{
    namespace fs = std::filesystem;
    const auto kept = std::vector<Preset> { scene("Kept", { device("Desk") }) };
    const fs::path dir = outside.path();
    // Others may pass through the folder but not list it, so the unprivileged user reaches only
    // the names it is given.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directories(dir / "folder.json");
    // Links lead by relative paths: the other user may not pass the folders above this one.
    fs::create_symlink("folder.json", dir / "to-folder.json");
    fs::create_symlink("loop-b.json", dir / "loop-a.json");
    fs::create_symlink("loop-a.json", dir / "loop-b.json");
    fs::create_symlink("/dev/null", dir / "to-null.json");
    // A valid scene file that only its owner may read; its reader here is another user.
    ASSERT_TRUE(FileContents::write(dir / "private.json", encoded({ scene("New") })));
    // With no permission bits at all, only the privileged owner can open this file after changing
    // them.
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
        // The import runs as another user inside the folder. Its message is joined with a marker
        // if the scenes changed, so one string comparison checks both.
        const auto outcome = UnprivilegedRun::text(dir, [&] {
            panels->answerOpen(c.place);
            s.importPresets();
            return textOf(s.presetMessage()).value_or("(none)")
                + (s.presets() == kept ? "" : " (scenes changed)");
        });
        // Each unreadable place reports its own errno's cause. None of them reports the format.
        EXPECT_EQ(outcome, "导入失败：" + ErrorText::cause(c.error));
        EXPECT_EQ(scenesFile().bytes, bytesBefore);
    }

    // Its owner reads the same file.
    auto& s = startedWith(kept);
    // Once the owner can read it, the same file imports its one scene.
    fs::permissions(dir / "private.json", fs::perms::owner_read);
    panels->answerOpen(dir / "private.json");
    s.importPresets();
    EXPECT_EQ(textOf(s.presetMessage()), "已导入 1 个场景");
}
