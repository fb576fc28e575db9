#include "Model/ModelFiles.h"
#include "Model/FileContents.h"
#include "Model/ModelJson.h"
#include "Platform/AtomicFile.h"

#include "support/FileModes.h"
#include "support/LongPath.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

Uuid id(const char* text)
{
    return *Uuid::parse(text);
}

// Two configs that use every field, with fixed ids, as the golden file holds them.
std::vector<VirtualDeviceConfig> sampleConfigs()
{
    VirtualDeviceConfig meeting;
    meeting.id = id("6A1F3C2E-9B7D-4E21-8C44-2F1D0B9E7A10");
    meeting.name = "会议 \"Room\"";
    meeting.pairs = { ChannelPair { id("0B2C4D6E-8F10-4A12-9B14-C16D18E20F22"),
                          { { "/Applications/Meet.app", 0 }, { "__system_global__", 0 } },
                          { { "/Applications/Meet.app", 1 } } },
        ChannelPair { id("11111111-2222-4333-8444-555555555555"), {}, { { "input:USB-MIC", 0 } } } };
    meeting.clockDeviceUID = "BuiltInSpeakerDevice";
    meeting.muteSources = true;
    meeting.enabled = false;
    meeting.monitors
        = { MonitorConfig { id("A0A0A0A0-B1B1-4C2C-8D3D-E4E4E4E4E4E4"), "USB-OUT", true, 0.8, 2, -1 } };
    meeting.volume = 0.75;
    meeting.disabledSources = { "input:USB-MIC" };
    meeting.sinkUID = "BlackHole2ch_UID";
    meeting.sourceGains
        = { { "input:USB-MIC", 0.25 }, { "/Applications/Meet.app", 0.5 }, { "__system_global__", 1 } };
    meeting.sources = { "/Applications/Meet.app", "__system_global__", "input:USB-MIC" };

    VirtualDeviceConfig plain;
    plain.id = id("FFFFFFFF-0000-4000-8000-000000000001");
    plain.name = "Tavrine";
    plain.pairs = {};
    return { meeting, plain };
}

std::string readFile(const fs::path& path)
{
    return FileContents::read(path).bytes;
}

class ModelFilesTest : public ::testing::Test {
protected:
    TempFolder temp_ { "model-files" };
    const fs::path folder_ = temp_.path();
};

TEST_F(ModelFilesTest, ConfigFileMatchesTheGoldenBytes)
{
    const fs::path golden = fs::path(TAVRINE_SOURCE_DIR) / "tests/Model/data/config.json";
    const auto expected = readFile(golden);
    ASSERT_FALSE(expected.empty());
    const auto written = ModelJson::encodeConfigs(sampleConfigs());
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, expected);
    EXPECT_EQ(ModelJson::decodeConfigs(expected), sampleConfigs());
}

// Walks a JSON value as the file orders it and checks every object's keys ascend.
void expectSortedKeys(const nlohmann::ordered_json& value, const std::string& where)
{
    if (value.is_object()) {
        std::string previous;
        bool first = true;
        for (const auto& [key, child] : value.items()) {
            EXPECT_TRUE(first || previous < key) << where << ": " << previous << " before " << key;
            previous = key;
            first = false;
            expectSortedKeys(child, where + "." + key);
        }
    } else if (value.is_array()) {
        for (const auto& child : value)
            expectSortedKeys(child, where + "[]");
    }
}

TEST_F(ModelFilesTest, ConfigFileIsPrettyWithEveryKeySorted)
{
    const auto text = *ModelJson::encodeConfigs(sampleConfigs());
    const auto file = nlohmann::ordered_json::parse(text);
    expectSortedKeys(file, "");
    std::vector<std::string> keys;
    for (const auto& [key, value] : file[0].items())
        keys.push_back(key);
    EXPECT_EQ(keys,
        (std::vector<std::string> { "clockDeviceUID", "disabledSources", "enabled", "id", "monitors",
            "muteSources", "name", "pairs", "sinkUID", "sourceGains", "sources", "volume" }));
    EXPECT_NE(text.find("\n    \"clockDeviceUID\""), std::string::npos); // nested values on their own lines
    EXPECT_NE(text.find("会议"), std::string::npos); // UTF-8, not escaped
}

TEST_F(ModelFilesTest, ScenesAreCompact)
{
    Preset preset { id("6A1F3C2E-9B7D-4E21-8C44-2F1D0B9E7A10"), "晚上", sampleConfigs(),
        Date { ReferenceClock::duration { 794048707.25 } } };
    const auto text = ModelJson::encodePresets({ preset });
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find('\n'), std::string::npos);
    EXPECT_EQ(text->find(": "), std::string::npos);
    EXPECT_NE(text->find("\"createdAt\":794048707.25"), std::string::npos);
    EXPECT_NE(text->find("\"id\":\"6A1F3C2E-9B7D-4E21-8C44-2F1D0B9E7A10\""), std::string::npos);
    EXPECT_EQ(ModelJson::decodePresets(*text), std::vector<Preset> { preset });
}

TEST_F(ModelFilesTest, OlderFileReadWriteReadGivesTheSameConfigs)
{
    const auto older = ModelJson::decodeConfigs(R"([{"name":"旧","sourceKeys":["a","b"],"volume":2},
        {"pairs":[{"sourceKeys":["c"]}],"monitors":[{}]}])");
    ASSERT_TRUE(older);
    const auto file = folder_ / "config.json";
    ASSERT_TRUE(ModelFiles::saveConfigs(file, *older));
    const auto text = readFile(file);
    EXPECT_EQ(text.find("sourceKeys"), std::string::npos);
    EXPECT_NE(text.find("\"pairs\""), std::string::npos);
    const auto again = ModelFiles::loadConfigs(file);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.items, *older);
}

TEST_F(ModelFilesTest, PresetsSurviveSaveAndExport)
{
    std::vector<Preset> presets { Preset { Uuid::random(), "a", sampleConfigs(), ReferenceClock::now() },
        Preset { Uuid::random(), "b", {}, Date { ReferenceClock::duration { -86400.125 } } } };
    ASSERT_TRUE(ModelFiles::savePresets(folder_ / "scenes.json", presets));
    ASSERT_TRUE(ModelFiles::exportPresets(folder_ / "Tavrine-scenes.json", presets));
    EXPECT_EQ(ModelFiles::loadPresets(folder_ / "scenes.json").items, presets);
    EXPECT_EQ(readFile(folder_ / "Tavrine-scenes.json"), readFile(folder_ / "scenes.json"));
}

TEST_F(ModelFilesTest, LoadingTellsMissingUnreadableAndUndecodableApart)
{
    using Status = ModelFiles::Loaded<VirtualDeviceConfig>::Status;
    EXPECT_EQ(ModelFiles::loadConfigs(folder_ / "config.json").status, Status::missing);

    fs::create_directory(folder_ / "config.json"); // exists, cannot be read as a file
    EXPECT_EQ(ModelFiles::loadConfigs(folder_ / "config.json").status, Status::unreadable);
    fs::remove(folder_ / "config.json");

    // A file whose second config is broken yields nothing, not the first config.
    ASSERT_TRUE(FileContents::write(folder_ / "config.json", R"([{"name":"kept?"},{"volume":"x"}])"));
    const auto loaded = ModelFiles::loadConfigs(folder_ / "config.json");
    EXPECT_EQ(loaded.status, Status::undecodable);
    EXPECT_TRUE(loaded.items.empty());

    ASSERT_TRUE(FileContents::write(folder_ / "scenes.json",
        R"([{"id":"6A1F3C2E-9B7D-4E21-8C44-2F1D0B9E7A10","name":"x","devices":[]}])"));
    EXPECT_EQ(ModelFiles::loadPresets(folder_ / "scenes.json").status,
        ModelFiles::Loaded<Preset>::Status::undecodable);
}

TEST_F(ModelFilesTest, NumbersThatAreNotFiniteAreRefusedAndTheOldFileStays)
{
    const auto file = folder_ / "config.json";
    ASSERT_TRUE(ModelFiles::saveConfigs(file, sampleConfigs()));
    const auto before = readFile(file);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<const char*, std::function<void(VirtualDeviceConfig&)>>> breakers = {
        { "device volume NaN", [&](auto& c) { c.volume = nan; } },
        { "source gain infinite", [&](auto& c) { c.sourceGains["a"] = inf; } },
        { "source gain -infinite", [&](auto& c) { c.sourceGains["a"] = -inf; } },
        { "monitor volume NaN",
            [&](auto& c) {
                c.monitors.push_back(MonitorConfig { Uuid::random(), "", true, nan, 0, 1 });
            } },
    };
    for (const auto& [name, breakIt] : breakers) {
        SCOPED_TRACE(name);
        auto configs = sampleConfigs();
        breakIt(configs.back());
        EXPECT_FALSE(ModelJson::encodeConfigs(configs));
        EXPECT_FALSE(ModelFiles::saveConfigs(file, configs));
        EXPECT_EQ(readFile(file), before);
        EXPECT_FALSE(ModelFiles::savePresets(
            folder_ / "scenes.json", { Preset { Uuid::random(), "p", configs, {} } }));
        EXPECT_FALSE(fs::exists(folder_ / "scenes.json"));
    }
    const Date never { ReferenceClock::duration { nan } };
    EXPECT_FALSE(
        ModelFiles::savePresets(folder_ / "scenes.json", { Preset { Uuid::random(), "p", {}, never } }));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1); // no temporaries
}

TEST_F(ModelFilesTest, TextThatIsNotUtf8IsRefused)
{
    auto configs = sampleConfigs();
    configs[0].name = "bad \xff";
    EXPECT_FALSE(ModelJson::encodeConfigs(configs));
}

TEST_F(ModelFilesTest, AtomicWriteReplacesWholeAndLeavesNoTemporaries)
{
    const auto file = folder_ / "config.json";
    const mode_t oldMask = umask(022);
    ASSERT_TRUE(AtomicFile::write(file, "first"));
    ASSERT_TRUE(AtomicFile::write(file, "second, longer"));
    umask(oldMask);
    EXPECT_EQ(readFile(file), "second, longer");
    struct stat info { };
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);

    EXPECT_FALSE(AtomicFile::write(folder_ / "missing-folder" / "config.json", "x"));
    fs::create_directory(folder_ / "taken");
    EXPECT_FALSE(AtomicFile::write(folder_ / "taken", "x")); // cannot replace a folder
    EXPECT_TRUE(fs::is_directory(folder_ / "taken"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

TEST_F(ModelFilesTest, TemporaryNamesOfAtomicWritesAreKnownByTheirForm)
{
    const auto file = folder_ / "config.json";
    const auto temporary = AtomicFile::temporaryPath(file);
    EXPECT_EQ(temporary.parent_path(), folder_);
    EXPECT_NE(temporary, AtomicFile::temporaryPath(file)) << "a fresh name each time";
    const std::string uuid = Uuid::random().string();
    struct Case {
        std::string name;
        bool temporary;
    };
    const Case cases[] = {
        { temporary.filename().string(), true },
        { ".config.json." + uuid + ".tmp", true },
        { ".config.json.6a1f3c2e-9b7d-4e21-8c44-2f1d0b9e7a10.tmp", true },
        { "config.json." + uuid + ".tmp", false },
        { ".config.json." + uuid, false },
        { ".config.json..tmp", false },
        { ".config.json.tmp", false },
        { ".config.json.x" + uuid + ".tmp", false },
        { ".scenes.json." + uuid + ".tmp", false },
        { ".config.json.json." + uuid + ".tmp", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AtomicFile::isTemporaryOf(c.name, file), c.temporary) << c.name;
}

std::string repeated(const std::string& text, size_t times)
{
    std::string all;
    for (size_t i = 0; i < times; ++i)
        all += text;
    return all;
}

// A long name lends its temporary names only its start, in whole characters, so they stay short;
// the whole name of earlier versions is still known, for the leftovers such a version left.
TEST_F(ModelFilesTest, TemporaryNamesOfLongNamesKeepOnlyTheirStart)
{
    const std::string longest = repeated("场", 85); // 255 bytes, the most a name may have
    const auto temporary = AtomicFile::temporaryPath(folder_ / longest).filename().string();
    EXPECT_LE(temporary.size(), 66u);
    EXPECT_TRUE(temporary.starts_with("." + repeated("场", 8) + ".")) << temporary;
    const auto uneven = AtomicFile::temporaryPath(folder_ / ("a" + repeated("场", 84))).filename().string();
    EXPECT_TRUE(uneven.starts_with(".a" + repeated("场", 7) + ".")) << uneven;

    const std::string uuid = Uuid::random().string();
    struct Case {
        std::string name;
        bool temporary;
    };
    const Case cases[] = {
        { temporary, true },
        { "." + repeated("场", 8) + "." + uuid + ".tmp", true },
        { "." + longest + "." + uuid + ".tmp", true },
        { "." + repeated("场", 7) + "." + uuid + ".tmp", false },
        { "." + repeated("场", 9) + "." + uuid + ".tmp", false },
        { "." + repeated("场", 8) + ".tmp", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AtomicFile::isTemporaryOf(c.name, folder_ / longest), c.temporary) << c.name;
}

// Whatever name the target may have, its temporary file may have too: a name of the greatest
// length, written plainly, through a link and as an export, and a short name at the end of a path
// of nearly the greatest length.
TEST_F(ModelFilesTest, WritesSucceedWhereverTheTargetsOwnNameFits)
{
    const fs::path longest = folder_ / ("x" + repeated("长", 83) + ".json"); // 255 bytes
    const fs::path deep = longPath(folder_, 4070);
    fs::create_directories(deep);
    const fs::path link = folder_ / "config.json";
    fs::create_symlink(longest, link);
    const std::vector<Preset> presets { Preset {
        Uuid::random(), "a", sampleConfigs(), ReferenceClock::now() } };

    struct Case {
        const char* name;
        std::function<bool(int*)> write;
        fs::path written;
    };
    const Case cases[] = {
        { "the longest name", [&](int* e) { return AtomicFile::write(longest, "plain", e); }, longest },
        { "through a link to it", [&](int* e) { return ModelFiles::saveConfigs(link, sampleConfigs(), e); },
            longest },
        { "an export under it", [&](int* e) { return ModelFiles::exportPresets(longest, presets, e); },
            longest },
        { "a short name in a deep folder",
            [&](int* e) { return AtomicFile::write(deep / "a.json", "deep", e); }, deep / "a.json" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int error = 0;
        EXPECT_TRUE(c.write(&error)) << std::strerror(error);
        EXPECT_TRUE(fs::is_regular_file(c.written));
        EXPECT_EQ(std::distance(fs::directory_iterator(c.written.parent_path()), fs::directory_iterator()),
            c.written.parent_path() == folder_ ? 3 : 1)
            << "no temporary left";
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ModelFiles::loadPresets(longest).items, presets);
    EXPECT_EQ(readFile(deep / "a.json"), "deep");
}

// A replaced file keeps its permission bits, set-id bits included, whether it is written at its
// own name or through a link to it; a new file gets what the umask allows.
TEST_F(ModelFilesTest, AReplacedFileKeepsItsPermissionsAndANewOneGetsTheUmasks)
{
    const ScopedUmask umask(022);
    const fs::path file = folder_ / "mine.json";
    const fs::path link = folder_ / "config.json";
    fs::create_symlink(file, link);
    for (const mode_t mode : { 0600, 0640, 0604, 0444, 0700, 02750, 04700 }) {
        ASSERT_TRUE(FileContents::write(file, "old"));
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        EXPECT_TRUE(AtomicFile::write(file, "at its name"));
        EXPECT_EQ(fileMode(file), mode) << std::oct << mode;
        EXPECT_TRUE(ModelFiles::saveConfigs(link, sampleConfigs()));
        EXPECT_EQ(fileMode(file), mode) << std::oct << mode;
        EXPECT_TRUE(fs::is_symlink(link));
    }
    for (const mode_t mask : { 022, 027, 077 }) {
        const ScopedUmask inner(mask);
        const fs::path fresh = folder_ / ("new-" + std::to_string(mask));
        EXPECT_TRUE(AtomicFile::write(fresh, "new"));
        EXPECT_EQ(fileMode(fresh), 0666 & ~mask) << std::oct << mask;
    }
}

// Where the process may give a file away (here as the administrator), the replacement keeps the
// owner and group too, and the set-id bits that a change of owner clears. A file in a shared folder
// that someone else planted at a fixed name lends nothing: the new file is ours, as a new one.
TEST_F(ModelFilesTest, OwnerAndGroupStayWhereTheProcessMayGiveThemAndPlantedFilesLendNothing)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the administrator can make files of another user";
    const ScopedUmask umask(022);
    const uid_t nobody = 65534;
    const gid_t nogroup = 65534;
    const auto ownerOf = [](const fs::path& path) {
        struct stat info { };
        stat(path.c_str(), &info);
        return std::pair(info.st_uid, info.st_gid);
    };

    const fs::path theirs = folder_ / "theirs.json";
    ASSERT_TRUE(FileContents::write(theirs, "old"));
    ASSERT_EQ(chown(theirs.c_str(), nobody, nogroup), 0);
    ASSERT_EQ(chmod(theirs.c_str(), 02750), 0);
    EXPECT_TRUE(ModelFiles::saveConfigs(theirs, sampleConfigs()));
    EXPECT_EQ(ownerOf(theirs), std::pair(nobody, nogroup));
    EXPECT_EQ(fileMode(theirs), 02750u);

    const fs::path ourGroup = folder_ / "group.log";
    ASSERT_TRUE(FileContents::write(ourGroup, "old"));
    ASSERT_EQ(chown(ourGroup.c_str(), geteuid(), nogroup), 0);
    ASSERT_EQ(chmod(ourGroup.c_str(), 0640), 0);
    EXPECT_TRUE(AtomicFile::write(ourGroup, "new"));
    EXPECT_EQ(ownerOf(ourGroup), std::pair(geteuid(), nogroup));
    EXPECT_EQ(fileMode(ourGroup), 0640u);

    const fs::path planted = folder_ / "report.json";
    ASSERT_TRUE(FileContents::write(planted, "planted"));
    ASSERT_EQ(chown(planted.c_str(), nobody, nogroup), 0);
    ASSERT_EQ(chmod(planted.c_str(), 0666), 0);
    EXPECT_TRUE(AtomicFile::write(planted, "ours", nullptr, AtomicFile::Link::replace));
    EXPECT_EQ(ownerOf(planted), std::pair(geteuid(), getegid()));
    EXPECT_EQ(fileMode(planted), 0644u);
    EXPECT_EQ(readFile(planted), "ours");
}

// A write in a child process that may not make any file larger than the limit; whether the write
// reported success, or nothing when the child did not end normally.
std::optional<bool> writeUnderFileSizeLimit(const fs::path& file, const std::string& bytes, rlim_t limit)
{
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of ending the process
        const rlimit fileSize { limit, limit };
        setrlimit(RLIMIT_FSIZE, &fileSize);
        _exit(AtomicFile::write(file, bytes) ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return std::nullopt;
    return WEXITSTATUS(status) == 1;
}

// A write that fails part-way (here: the disk quota a file-size limit stands for, in a child
// process) leaves the previous file whole.
TEST_F(ModelFilesTest, AtomicWriteThatFailsPartWayLeavesThePreviousFileWhole)
{
    const auto file = folder_ / "config.json";
    const std::string previous(3000, 'p');
    ASSERT_TRUE(AtomicFile::write(file, previous));

    EXPECT_EQ(writeUnderFileSizeLimit(file, std::string(5000, 'n'), 1000), false);
    EXPECT_EQ(readFile(file), previous);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
        << "no temporary left";
}

}

namespace {

size_t entriesIn(const fs::path& folder)
{
    return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

}

// The user's state files may be links into a folder of their own: a write goes to the link's
// final target (its temporary file beside the target) and the link stays a link.
TEST_F(ModelFilesTest, WriteThroughALinkReplacesItsTargetAndKeepsTheLink)
{
    const fs::path elsewhere = folder_ / "synced";
    fs::create_directories(elsewhere);
    const fs::path target = elsewhere / "mine.json";
    ASSERT_TRUE(AtomicFile::write(target, "old"));
    const fs::path link = folder_ / "config.json";
    fs::create_symlink("synced/mine.json", link); // relative, as people often make them
    const fs::path chain = folder_ / "scenes.json";
    fs::create_symlink(link, chain); // a link to that link

    int error = -1;
    EXPECT_TRUE(AtomicFile::write(link, "new", &error, AtomicFile::Link::writeThrough));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(target), "new");
    EXPECT_TRUE(ModelFiles::saveConfigs(chain, sampleConfigs()));
    EXPECT_TRUE(fs::is_symlink(chain));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ModelFiles::loadConfigs(target).items, sampleConfigs());
    EXPECT_EQ(entriesIn(elsewhere), 1u) << "no temporary left beside the target";
    EXPECT_EQ(entriesIn(folder_), 3u);

    // A write that fails leaves the target and the link as they were.
    auto unwritable = sampleConfigs();
    unwritable[0].volume = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(ModelFiles::saveConfigs(link, unwritable, &error));
    EXPECT_EQ(error, EDOM);
    EXPECT_EQ(ModelFiles::loadConfigs(target).items, sampleConfigs());

    // For names anyone may plant a link at, the link itself is replaced.
    EXPECT_TRUE(AtomicFile::write(link, "own", nullptr, AtomicFile::Link::replace));
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(readFile(link), "own");
    EXPECT_EQ(ModelFiles::loadConfigs(target).items, sampleConfigs());
}

// A link that leads nowhere, or to something that is not a regular file, cannot be written: it is
// left alone, and the failure says why.
TEST_F(ModelFilesTest, WriteThroughALinkToNoRegularFileFailsAndLeavesItAlone)
{
    const fs::path folder = folder_ / "a-folder";
    fs::create_directories(folder);
    const fs::path pipe = folder_ / "a-pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink(folder_ / "loop-b", folder_ / "loop-a");
    fs::create_symlink(folder_ / "loop-a", folder_ / "loop-b");
    struct Case {
        const char* name;
        fs::path pointsAt;
        int error;
    };
    const Case cases[] = {
        { "nowhere", folder_ / "gone" / "config.json", ENOENT },
        { "a folder", folder, EISDIR },
        { "a pipe", pipe, EINVAL },
        { "a loop of links", folder_ / "loop-a", ELOOP },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path link = folder_ / (std::string("link to ") + c.name);
        fs::create_symlink(c.pointsAt, link);
        const size_t before = entriesIn(folder_);
        int error = 0;
        EXPECT_FALSE(ModelFiles::savePresets(link, {}, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), c.pointsAt);
        EXPECT_EQ(entriesIn(folder_), before);
        EXPECT_TRUE(fs::is_empty(folder));
    }
}

// A link to a name that is not there yet, in a folder that is, is where the file is made: the
// write creates it there (directly, relatively or at the end of a chain of links) and the link
// stays. A folder that is not there, or a file where a folder should be, is nowhere to make it.
TEST_F(ModelFilesTest, WriteThroughALinkToANameNotThereYetMakesTheFileInItsFolder)
{
    const ScopedUmask umask(022);
    const fs::path synced = folder_ / "synced";
    fs::create_directories(synced / "inner");
    ASSERT_TRUE(FileContents::write(synced / "plain", "a file"));
    struct Case {
        const char* name;
        fs::path pointsAt; // what the link names
        fs::path made; // where the file is made; empty: nowhere
        int error;
    };
    const Case cases[] = {
        { "a name in a folder", synced / "mine.json", synced / "mine.json", 0 },
        { "a relative name", "synced/inner/../relative.json", synced / "relative.json", 0 },
        { "a link to a link to a name", folder_ / "second link", synced / "chained.json", 0 },
        { "a name in a folder that is not there", synced / "gone" / "mine.json", {}, ENOENT },
        { "a name under a file", synced / "plain" / "mine.json", {}, ENOTDIR },
    };
    fs::create_symlink(synced / "chained.json", folder_ / "second link");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path link = folder_ / (std::string("link to ") + c.name);
        fs::create_symlink(c.pointsAt, link);
        const AtomicFile::Target target = AtomicFile::resolve(link);
        EXPECT_EQ(target.error, c.error);
        int error = 0;
        EXPECT_EQ(ModelFiles::saveConfigs(link, sampleConfigs(), &error), c.error == 0);
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), c.pointsAt);
        if (c.error != 0)
            continue;
        EXPECT_EQ(ModelFiles::loadConfigs(c.made).items, sampleConfigs());
        EXPECT_EQ(fileMode(c.made), 0644u);
        EXPECT_EQ(target.path, fs::canonical(c.made));
        EXPECT_EQ(AtomicFile::resolve(link).path, target.path) << "and from now on, the file that is there";
    }
    EXPECT_EQ(entriesIn(synced), 5u) << "the three files made, the inner folder and the plain file";
}

// A write killed before its rename leaves its temporary beside the target: the sweep of a linked
// name reaches it there, and nothing else of that folder.
TEST_F(ModelFilesTest, LeftoversOfWritesThroughALinkAreRemovedBesideTheTarget)
{
    const fs::path elsewhere = folder_ / "synced";
    fs::create_directories(elsewhere);
    const fs::path target = elsewhere / "mine.json";
    ASSERT_TRUE(AtomicFile::write(target, "kept"));
    const fs::path link = folder_ / "config.json";
    fs::create_symlink(target, link);
    const fs::path leftover = AtomicFile::temporaryPath(target);
    const fs::path ownLeftover = AtomicFile::temporaryPath(link);
    const fs::path other = elsewhere / ("." + AtomicFile::temporaryPath(link).filename().string() + ".bak");
    for (const auto& file : { leftover, ownLeftover, other })
        ASSERT_TRUE(FileContents::write(file, "x"));

    EXPECT_EQ(AtomicFile::removeLeftovers(link), 2u);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_FALSE(fs::exists(ownLeftover));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(readFile(target), "kept");
    EXPECT_TRUE(fs::is_symlink(link));
}
