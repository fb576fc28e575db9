// The store's state files when they cannot be written or are links: what stays on disk and what
// the store publishes for the window.
#include "StoreFixture.h"

#include "Model/ModelFiles.h"
#include "Platform/AtomicFile.h"
#include "support/FileModes.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <cerrno>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

class RouterStoreFilesTest : public StoreFixture {
protected:
    fs::path configPath() const { return appSupport() / ModelFiles::configFileName; }
    fs::path scenesPath() const { return appSupport() / ModelFiles::scenesFileName; }
    std::string bytesOf(const fs::path& file) const { return FileContents::read(file).bytes; }
    std::string deviceNamesIn(const fs::path& file) const
    {
        std::string names;
        for (const auto& c : ModelFiles::loadConfigs(file).items)
            names += c.name + ";";
        return names;
    }
};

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

    // Told: gone until a write fails again.
    {
        FileSizeLimit full(16);
        s.rename(id, "Lost");
    }
    s.acknowledgeUnsavedFiles();
    EXPECT_TRUE(s.failedWrites().empty());
    {
        FileSizeLimit full(16);
        s.rename(id, "Lost again");
    }
    EXPECT_EQ(s.failedWrites(), (std::map<fs::path, int> { { configPath(), EFBIG } }));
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
    fs::remove_all(appSupport());
    again.addDevice();
    EXPECT_TRUE(again.failedWrites().empty());
    EXPECT_EQ(deviceNamesIn(configPath()), "Tavrine;Tavrine Audio;");
}

// State files linked in from a folder of the user's: written through the link, which stays; a
// link that leads nowhere is left alone and reported.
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
    EXPECT_TRUE(fs::is_symlink(scenesPath()));
    EXPECT_FALSE(fs::exists(synced / "scenes-of-mine.json"));
    EXPECT_EQ(s.failedWrites(), (std::map<fs::path, int> { { scenesPath(), ENOENT } }));
    EXPECT_EQ(std::distance(fs::directory_iterator(synced), fs::directory_iterator()), 1);

    // Once the link leads to a file, writes go there.
    ASSERT_TRUE(FileContents::write(synced / "scenes-of-mine.json", "[]"));
    s.savePreset("Linked");
    EXPECT_TRUE(s.failedWrites().empty());
    EXPECT_TRUE(fs::is_symlink(scenesPath()));
    EXPECT_EQ(ModelFiles::loadPresets(synced / "scenes-of-mine.json").items.size(), 1u);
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
