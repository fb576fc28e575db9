// The store's state files when they cannot be written or are links: what stays on disk and what
// the store publishes for the window.
#include "StoreFilesFixture.h"

#include "Model/ModelFiles.h"
#include "Platform/AtomicFile.h"
#include "support/FileModes.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

class RouterStoreFilesTest : public StoreFilesFixture { };

// A write that fails (a full disk; here a file-size limit) is published with its cause until a
// write of that file succeeds again; the file keeps what it last held.
TEST_F(RouterStoreFilesTest, AFailedWriteIsPublishedUntilAWriteOfThatFileSucceeds)
{
    auto& s = fakeStore();
    const Uuid id = s.configs().front().id;
    s.savePreset("Morning");
    const auto configBefore = bytesOf(configPath());
    const auto scenesBefore = bytesOf(scenesPath());
    ASSERT_TRUE(s.failedWrites().empty());
    {
        FileSizeLimit full(16);
        s.rename(id, "Renamed");
        s.savePreset("Evening");
    }
    EXPECT_EQ(
        s.failedWrites(), (std::map<fs::path, int> { { configPath(), EFBIG }, { scenesPath(), EFBIG } }));
    EXPECT_EQ(bytesOf(configPath()), configBefore);
    EXPECT_EQ(bytesOf(scenesPath()), scenesBefore);

    s.rename(id, "Again");
    EXPECT_EQ(s.failedWrites(), (std::map<fs::path, int> { { scenesPath(), EFBIG } }));
    EXPECT_EQ(deviceNamesIn(configPath()), "Again;");
    s.savePreset("Night");
    EXPECT_TRUE(s.failedWrites().empty());

    // Told: still listed, but no news until a file fails that had not.
    {
        FileSizeLimit full(16);
        s.rename(id, "Held back");
    }
    s.acknowledgeUnsavedFiles();
    EXPECT_EQ(s.failedWrites(), (std::map<fs::path, int> { { configPath(), EFBIG } }));
    EXPECT_TRUE(s.failedWritesDismissed());
    {
        FileSizeLimit full(16);
        s.rename(id, "Held back again");
        EXPECT_TRUE(s.failedWritesDismissed());
        s.savePreset("Held back");
    }
    EXPECT_EQ(
        s.failedWrites(), (std::map<fs::path, int> { { configPath(), EFBIG }, { scenesPath(), EFBIG } }));
    EXPECT_FALSE(s.failedWritesDismissed());
}

// Changes that a failed write held back (a full disk; here a file-size limit) reach the files once
// they can be written: at the next retry or, at the latest, when the program ends, also when a
// write of the other file succeeded meanwhile.
TEST_F(RouterStoreFilesTest, ChangesHeldBackByAFailedWriteAreWrittenOnceTheFilesCanBe)
{
    struct Case {
        const char* name;
        bool editAfter; // a config edit, written at once, after the limit is lifted
        std::function<void(RouterStore&)> then;
    };
    const Case cases[] = {
        { "the retry", false, [this](RouterStore&) { advance(RouterStore::writeRetryInterval.count()); } },
        { "the quit", false, [](RouterStore& s) { s.applicationWillTerminate(); } },
        { "the quit after a saved config edit", true, [](RouterStore& s) { s.applicationWillTerminate(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.reset();
        fs::remove(configPath());
        fs::remove(scenesPath());
        auto& s = fakeStore();
        const size_t timersBefore = clock->pendingTimers();
        {
            FileSizeLimit full(16);
            s.addDevice();
            s.addDevice();
            s.savePreset("FullScene");
        }
        ASSERT_EQ(s.failedWrites().size(), 2u);
        ASSERT_EQ(deviceNamesIn(configPath()), "Tavrine;");
        ASSERT_FALSE(fs::exists(scenesPath()));
        if (c.editAfter) {
            s.rename(s.configs().front().id, "Renamed");
            ASSERT_EQ(s.failedWrites(), (std::map<fs::path, int> { { scenesPath(), EFBIG } }));
        }

        c.then(s);
        EXPECT_TRUE(s.failedWrites().empty());
        EXPECT_EQ(deviceNamesIn(configPath()),
            (c.editAfter ? "Renamed" : "Tavrine") + std::string(";Tavrine Audio;Tavrine Audio;"));
        const auto scenes = ModelFiles::loadPresets(scenesPath()).items;
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0].id, s.presets()[0].id);
        EXPECT_EQ(scenes[0].name, "FullScene");
        EXPECT_EQ(clock->pendingTimers(), timersBefore) << "no retry once everything is written";
    }
}

// While a file still cannot be written, each retry tries again and it stays reported; the retry
// writes it as soon as it can.
TEST_F(RouterStoreFilesTest, TheRetryGoesOnWhileTheWriteFails)
{
    auto& s = fakeStore();
    const Uuid id = s.configs().front().id;
    const auto configBefore = bytesOf(configPath());
    const std::map<fs::path, int> failing { { configPath(), EFBIG } };
    {
        FileSizeLimit full(16);
        s.rename(id, "Renamed");
        for (int i = 0; i < 3; ++i) {
            advance(RouterStore::writeRetryInterval.count());
            EXPECT_EQ(s.failedWrites(), failing);
            EXPECT_EQ(bytesOf(configPath()), configBefore);
        }
        s.rename(id, "Renamed again");
    }
    advance(RouterStore::writeRetryInterval.count() / 2);
    EXPECT_EQ(bytesOf(configPath()), configBefore) << "the retry waits for its time";
    advance(RouterStore::writeRetryInterval.count() / 2);
    EXPECT_TRUE(s.failedWrites().empty());
    EXPECT_EQ(deviceNamesIn(configPath()), "Renamed again;");
}

// A support folder that cannot be made is reported by the cause of making it; one that went away
// while the program ran is made again, and the write succeeds.
TEST_F(RouterStoreFilesTest, ASupportFolderThatCannotBeMadeIsReportedAndOneThatWentIsMadeAgain)
{
    Log::flush(); // the log may have made the folder already
    fs::remove_all(home / "Library");
    std::ofstream(home / "Library") << "a file where the folder should be";
    auto& s = fakeStore();
    EXPECT_EQ(s.failedWrites(), (std::map<fs::path, int> { { configPath(), ENOTDIR } }));
    store.reset();

    fs::remove(home / "Library");
    auto& again = fakeStore();
    ASSERT_TRUE(again.failedWrites().empty());
    Log::flush(); // a log line still on its way could land in the folder as it goes
    fs::remove_all(appSupport());
    again.addDevice();
    EXPECT_TRUE(again.failedWrites().empty());
    EXPECT_EQ(deviceNamesIn(configPath()), "Tavrine;Tavrine Audio;");
}

// State files linked in from a folder of the user's: written through the link, which stays; a
// link to a file not there yet in a folder that is there makes the file there.
TEST_F(RouterStoreFilesTest, LinkedStateFilesAreWrittenThroughAndStayLinks)
{
    const fs::path synced = home / "Synced";
    fs::create_directories(synced);
    fs::create_directories(appSupport());
    auto first = fakeStore().configs();
    store.reset();
    ASSERT_TRUE(ModelFiles::saveConfigs(synced / "devices.json", first));
    fs::remove(configPath());
    fs::create_symlink(synced / "devices.json", configPath());
    fs::create_symlink(synced / "scenes-of-mine.json", scenesPath()); // leads nowhere yet
    const fs::path leftover = AtomicFile::temporaryPath(synced / "devices.json");
    ASSERT_TRUE(FileContents::write(leftover, "killed half-way"));

    auto& s = fakeStore();
    EXPECT_FALSE(fs::exists(leftover)) << "the unfinished write beside the target is removed";
    EXPECT_EQ(s.configs().front().id, first.front().id);
    s.addDevice();
    EXPECT_TRUE(fs::is_symlink(configPath()));
    EXPECT_EQ(deviceNamesIn(synced / "devices.json"), "Tavrine;Tavrine Audio;");

    s.savePreset("Linked");
    EXPECT_TRUE(s.failedWrites().empty());
    EXPECT_TRUE(fs::is_symlink(scenesPath()));
    EXPECT_EQ(sceneNamesIn(synced / "scenes-of-mine.json"), "Linked;");
    EXPECT_EQ(std::distance(fs::directory_iterator(synced), fs::directory_iterator()), 2);
}

// A state file whose link leads nowhere (into a synced folder that is not there yet, say) is told
// at start. Nothing of the user's is held back for it (the first device is the start's own), so the
// devices or scenes that later appear there are read by the running program and kept byte for byte
// through the retries, a change to the other file and the quit, and the next start reads them. So
// are those that appear behind a link into a folder that is there without the file, which is not
// told: nothing failed.
TEST_F(RouterStoreFilesTest, AStateFileLinkThatLeadsNowhereIsToldAtStartAndWhatAppearsThereIsKept)
{
    const fs::path synced = home / "Synced";
    Preset evening;
    evening.name = "Evening";
    struct File {
        fs::path link;
        std::function<bool(const fs::path&)> appear; // writes the user's own file there
        std::function<void(RouterStore&)> changeOther;
        std::function<bool(const RouterStore&)> readsWhatAppeared;
    };
    const File files[] = {
        { configPath(),
            [](const fs::path& file) { return ModelFiles::saveConfigs(file, { routed("MyOwnDevice", {}) }); },
            [](RouterStore& s) { s.savePreset("Morning"); },
            [](const RouterStore& s) {
                return s.configs().size() == 1 && s.configs()[0].name == "MyOwnDevice";
            } },
        { scenesPath(), [&](const fs::path& file) { return ModelFiles::savePresets(file, { evening }); },
            [](RouterStore& s) { s.rename(s.configs().front().id, "Renamed"); },
            [&](const RouterStore& s) { return s.presets() == std::vector<Preset> { evening }; } },
    };
    struct Case {
        const char* name;
        fs::path folder; // the folder the link leads into
        int error;
    };
    const Case cases[] = {
        { "no file there", synced, 0 },
        { "no folder there", synced / "Unmounted", ENOENT },
        { "a file where its folder should be", synced / "plain", ENOTDIR },
    };
    for (const auto& file : files) {
        for (const auto& c : cases) {
            const std::string name = file.link.filename().string();
            SCOPED_TRACE(name + ", " + c.name);
            const fs::path target = c.folder / name;
            withoutStoreOrFiles();
            fs::remove_all(synced);
            fs::create_directories(synced);
            ASSERT_TRUE(FileContents::write(synced / "plain", "a file"));
            fs::create_symlink(target, file.link);

            auto& s = fakeStore();
            if (c.error != 0) {
                EXPECT_EQ(s.failedWrites(), (std::map<fs::path, int> { { file.link, c.error } }));
                EXPECT_NE(
                    logText().find(name + " leads nowhere (" + std::strerror(c.error)), std::string::npos)
                    << logText();
            } else {
                EXPECT_TRUE(s.failedWrites().empty());
                EXPECT_EQ(logText().find(" leads nowhere"), std::string::npos) << logText();
            }

            // The folder comes, holding the user's file (a disk mounted late).
            fs::remove(synced / "plain");
            fs::create_directories(c.folder);
            ASSERT_TRUE(file.appear(target));
            const auto appeared = bytesOf(target);
            advance(2 * RouterStore::writeRetryInterval.count());
            EXPECT_TRUE(file.readsWhatAppeared(s));
            file.changeOther(s);
            advance(2 * RouterStore::writeRetryInterval.count());
            s.applicationWillTerminate();
            EXPECT_EQ(bytesOf(target), appeared);
            EXPECT_TRUE(fs::is_symlink(file.link));

            auto& next = fakeStore();
            EXPECT_TRUE(file.readsWhatAppeared(next));
            EXPECT_TRUE(next.failedWrites().empty());
        }
    }
}

// A change the user makes to the devices while config.json's link leads nowhere is held back as
// any failed write is (they were told that changes are not saved): it reaches the file behind the
// link once the file that appeared there stayed as it is for a look (kept in a copy first), or at
// quit.
TEST_F(RouterStoreFilesTest, ADeviceChangeMadeWhileTheConfigLinkLedNowhereReachesItsFile)
{
    const fs::path target = home / "Unmounted" / "devices.json";
    struct Case {
        const char* name;
        bool appearsFirst; // the user's file appears before the change
        std::function<void(RouterStore&)> then;
    };
    const Case cases[] = {
        { "changed once the file is there", true,
            [this](RouterStore&) { advance(RouterStore::writeRetryInterval.count()); } },
        { "changed before, the retries", false,
            [this](RouterStore&) { advance(2 * RouterStore::writeRetryInterval.count()); } },
        { "changed before, the quit", false, [](RouterStore& s) { s.applicationWillTerminate(); } },
    };
    const auto appear = [&] {
        fs::create_directories(target.parent_path());
        ASSERT_TRUE(ModelFiles::saveConfigs(target, { routed("MyOwnDevice", {}) }));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        withoutStoreOrFiles();
        fs::remove_all(target.parent_path());
        fs::create_symlink(target, configPath());
        auto& s = fakeStore();
        if (c.appearsFirst) {
            appear();
            advance(RouterStore::writeRetryInterval.count());
            ASSERT_EQ(deviceNamesIn(target), "MyOwnDevice;");
        }

        s.rename(s.configs().front().id, "Renamed");
        if (!c.appearsFirst) {
            EXPECT_EQ(s.failedWrites(), (std::map<fs::path, int> { { configPath(), ENOENT } }));
            appear();
        }
        c.then(s);
        EXPECT_TRUE(s.failedWrites().empty());
        EXPECT_EQ(deviceNamesIn(target), "Renamed;");
        EXPECT_TRUE(fs::is_symlink(configPath()));
        const auto copies = copiesOf(configPath());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(deviceNamesIn(copies[0]), "MyOwnDevice;");
    }
}

// A scene saved while the link of scenes.json leads nowhere is held back and reaches the file once
// the link leads to one.
TEST_F(RouterStoreFilesTest, ASceneSavedWhileTheScenesLinkLeadsNowhereReachesItsFileLater)
{
    const fs::path target = home / "Unmounted" / "scenes.json";
    fs::create_directories(appSupport());
    fs::create_symlink(target, scenesPath());
    auto& s = fakeStore();
    s.savePreset("Morning");
    EXPECT_EQ(s.failedWrites(), (std::map<fs::path, int> { { scenesPath(), ENOENT } }));

    fs::create_directories(target.parent_path());
    ASSERT_TRUE(FileContents::write(target, "[]"));
    // Seen, then written once it stayed as it is.
    advance(2 * RouterStore::writeRetryInterval.count());
    EXPECT_TRUE(s.failedWrites().empty());
    const auto saved = ModelFiles::loadPresets(target).items;
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, "Morning");
    EXPECT_TRUE(fs::is_symlink(scenesPath()));
}

// A scenes.json in no stored format is copied aside and then written afresh, at its name or through
// its link (which stays, as do the file's permissions): told at that start only, while the copy
// keeps what the file held.
TEST_F(RouterStoreFilesTest, AScenesFileSetAsideIsWrittenAfreshSoItIsToldOnce)
{
    const ScopedUmask umask(022);
    const std::string garbled = R"([{"name": "Evening", "devices": [)";
    const auto copiesIn = [](const fs::path& folder) {
        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().starts_with("scenes.json.unreadable-"))
                copies.push_back(entry.path());
        return copies;
    };
    struct Case {
        const char* name;
        fs::path file; // what holds the bytes: the file itself, or the link's target
    };
    const Case cases[] = {
        { "at its name", scenesPath() },
        { "through a link", home / "Synced" / "scenes.json" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.reset();
        fs::create_directories(appSupport());
        for (const auto& copy : copiesIn(appSupport()))
            fs::remove(copy);
        fs::remove(scenesPath());
        fs::create_directories(c.file.parent_path());
        ASSERT_TRUE(FileContents::write(c.file, garbled));
        ASSERT_EQ(chmod(c.file.c_str(), 0640), 0);
        if (c.file != scenesPath())
            fs::create_symlink(c.file, scenesPath());

        for (int start = 1; start <= 3; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            auto& s = fakeStore();
            const auto copies = copiesIn(appSupport());
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(bytesOf(copies[0]), garbled);
            EXPECT_EQ(fileMode(copies[0]), 0640u);
            const auto told = start == 1 ? std::map<fs::path, fs::path> { { scenesPath(), copies[0] } }
                                         : std::map<fs::path, fs::path> {};
            EXPECT_EQ(s.setAsideFiles(), told);
            EXPECT_TRUE(s.unsavedFiles().empty());
            EXPECT_TRUE(s.failedWrites().empty());
            EXPECT_TRUE(s.presets().empty());
            EXPECT_TRUE(ModelFiles::loadPresets(c.file).ok());
            EXPECT_EQ(fileMode(c.file), 0640u);
            EXPECT_EQ(fs::is_symlink(scenesPath()), c.file != scenesPath());
        }
    }
}

// A state file that cannot be read at all (no permission, a folder, a loop of links, a link to a
// device) has no bytes to copy aside: it is left alone for the run, nothing is written over it,
// and the store publishes why it was not read.
TEST_F(RouterStoreFilesTest, AStateFileThatCannotBeReadIsLeftAloneAndTheStoreSaysWhy)
{
    const fs::path folder = home / "Synced";
    fs::create_directories(folder);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make; // turns the state file into it
        int error;
    };
    const Case cases[] = {
        { "no permission",
            [](const fs::path& file) {
                ASSERT_TRUE(FileContents::write(file, "[]"));
                fs::permissions(file, fs::perms::none);
            },
            EACCES },
        { "a loop of links", [](const fs::path& file) { fs::create_symlink(file, file); }, ELOOP },
        { "a link to a folder", [&](const fs::path& file) { fs::create_symlink(folder, file); }, EISDIR },
        { "a link to a device", [](const fs::path& file) { fs::create_symlink("/dev/null", file); }, EINVAL },
        { "a folder of that name",
            [](const fs::path& file) {
                fs::create_directory(file);
                ASSERT_TRUE(FileContents::write(file / "mine.txt", "mine"));
            },
            EISDIR },
    };
    // What stands at the path, as far as a test can tell without reading a file of mode 000.
    const auto standing = [](const fs::path& file) {
        std::error_code ec;
        const auto status = fs::symlink_status(file, ec);
        if (fs::is_symlink(status))
            return "a link to " + fs::read_symlink(file, ec).string();
        if (fs::is_directory(status))
            return "a folder of " + std::to_string(std::distance(fs::directory_iterator(file), {}))
                + " entries";
        return "a file of " + std::to_string(fs::file_size(file, ec)) + " bytes, mode "
            + std::to_string(int(status.permissions()));
    };
    std::vector<fs::path> copied;
    keepCopy = [&](const fs::path& file) -> std::optional<fs::path> {
        copied.push_back(file);
        return std::nullopt;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Root reads a file of mode 000; the scene import's test reads one as another user.
        if (c.error == EACCES && ::geteuid() == 0)
            continue;
        store.reset();
        fs::create_directories(appSupport());
        for (const auto& file : { configPath(), scenesPath() }) {
            fs::remove_all(file);
            c.make(file);
        }
        const auto configBefore = standing(configPath());
        const auto scenesBefore = standing(scenesPath());

        auto& s = fakeStore();
        EXPECT_EQ(s.unsavedFiles(),
            (std::map<fs::path, int> { { configPath(), c.error }, { scenesPath(), c.error } }));
        ASSERT_EQ(s.configs().size(), 1u);
        EXPECT_EQ(s.configs().front().name, "Tavrine");
        s.addDevice();
        s.savePreset("Evening");
        EXPECT_EQ(standing(configPath()), configBefore);
        EXPECT_EQ(standing(scenesPath()), scenesBefore);
        EXPECT_TRUE(s.failedWrites().empty()) << "nothing was tried";
        EXPECT_NE(logText().find("config.json cannot be read ("), std::string::npos);
    }
    EXPECT_TRUE(copied.empty()) << "there was nothing to copy";
    for (const auto& entry : fs::directory_iterator(appSupport()))
        EXPECT_EQ(entry.path().filename().string().find(".unreadable-"), std::string::npos) << entry.path();
}

// Files people keep private stay private: a state file that is replaced, at its own name or
// through a link, keeps its permission bits; the link stays.
TEST_F(RouterStoreFilesTest, ReplacedStateFilesKeepTheirPermissions)
{
    const ScopedUmask umask(022);
    const fs::path synced = home / "Synced";
    fs::create_directories(synced);
    auto& s = fakeStore();
    const Uuid id = s.configs().front().id;
    s.savePreset("Morning");
    ASSERT_EQ(chmod(configPath().c_str(), 0600), 0);
    fs::rename(scenesPath(), synced / "scenes.json");
    ASSERT_EQ(chmod((synced / "scenes.json").c_str(), 0640), 0);
    fs::create_symlink(synced / "scenes.json", scenesPath());

    s.rename(id, "Renamed");
    s.savePreset("Evening");
    EXPECT_TRUE(s.failedWrites().empty());
    EXPECT_EQ(deviceNamesIn(configPath()), "Renamed;");
    EXPECT_EQ(fileMode(configPath()), 0600u);
    EXPECT_EQ(ModelFiles::loadPresets(synced / "scenes.json").items.size(), 2u);
    EXPECT_EQ(fileMode(synced / "scenes.json"), 0640u);
    EXPECT_TRUE(fs::is_symlink(scenesPath()));
}

// The copy kept of a state file that cannot be read is as private as the file.
TEST_F(RouterStoreFilesTest, TheCopyOfAnUnreadableStateFileIsAsPrivateAsTheFile)
{
    const ScopedUmask umask(022);
    writeAppSupportFile(ModelFiles::configFileName, "not json");
    ASSERT_EQ(chmod(configPath().c_str(), 0600), 0);
    fakeStore();
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(appSupport()))
        if (entry.path().filename().string().starts_with("config.json.unreadable-"))
            copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(bytesOf(copies[0]), "not json");
    EXPECT_EQ(fileMode(copies[0]), 0600u);
    EXPECT_EQ(fileMode(configPath()), 0600u);
}

// A state file linked to a file on another file system (a mounted disk, say) is written there:
// its temporary file goes beside the target, as a rename cannot cross file systems.
TEST_F(RouterStoreFilesTest, AStateFileLinkedToAnotherFileSystemIsWrittenThere)
{
    const fs::path shared = "/dev/shm";
    struct stat here {
    }, there {};
    if (stat(home.c_str(), &here) != 0 || stat(shared.c_str(), &there) != 0 || here.st_dev == there.st_dev
        || access(shared.c_str(), W_OK) != 0)
        GTEST_SKIP() << "no second file system at hand";
    const TempFolder elsewhere("tavrine-test", shared);
    const fs::path target = elsewhere.path() / "devices.json";
    auto first = fakeStore().configs();
    store.reset();
    ASSERT_TRUE(ModelFiles::saveConfigs(target, first));
    fs::remove(configPath());
    fs::create_symlink(target, configPath());

    auto& s = fakeStore();
    s.addDevice();
    EXPECT_TRUE(s.failedWrites().empty());
    EXPECT_TRUE(fs::is_symlink(configPath()));
    EXPECT_EQ(deviceNamesIn(target), "Tavrine;Tavrine Audio;");
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.path()), fs::directory_iterator()), 1);
    for (const auto& entry : fs::directory_iterator(appSupport()))
        EXPECT_FALSE(AtomicFile::isTemporaryOf(entry.path().filename(), configPath())) << entry.path();
}
