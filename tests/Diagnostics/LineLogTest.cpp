#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Diagnostics/LineLog.h"

namespace fs = std::filesystem;

namespace {

std::string contentOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

fs::path freshFolder(const std::string& name)
{
    const fs::path folder = fs::path(::testing::TempDir()) / ("linelog-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

}

TEST(LineLog, FileHoldsEveryLineSoFarWithoutATrailingLineFeed)
{
    const fs::path path = freshFolder("lines") / "probe.log";
    LineLog log(path);
    log.add("first");
    EXPECT_EQ(contentOf(path), "first");
    log.add("\n### second");
    log.add("vol=默认 peak=0.0000");
    EXPECT_EQ(contentOf(path), "first\n\n### second\nvol=默认 peak=0.0000");
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.text(), contentOf(path));
}

// Device names reach the line logs too: their control characters are written escaped, while the
// line breaks the diagnostics put in their own lines stay.
TEST(LineLog, ControlCharactersAreWrittenEscapedAndLineBreaksKept)
{
    const fs::path path = freshFolder("controls") / "probe.log";
    LineLog log(path);
    log.add(std::string("sink=\x1b[31mRed\0 红 (uid\x7f)", 25));
    log.add("\n### tap private=true");
    EXPECT_EQ(contentOf(path), "sink=\\u001b[31mRed\\u0000 红 (uid\\u007f)\n\n### tap private=true");
    EXPECT_EQ(log.text(), contentOf(path));
}

TEST(LineLog, ReplacesALinkPlantedAtItsNameInsteadOfWritingThroughIt)
{
    const fs::path folder = freshFolder("link");
    const fs::path victim = folder / "victim.txt";
    std::ofstream(victim) << "keep";
    fs::create_symlink(victim, folder / "probe.log");

    LineLog log(folder / "probe.log");
    log.add("done");
    EXPECT_EQ(contentOf(victim), "keep");
    EXPECT_FALSE(fs::is_symlink(folder / "probe.log"));
    EXPECT_EQ(contentOf(folder / "probe.log"), "done");
}

TEST(LineLog, AFailedWriteIsIgnoredAndTheLinesAreKept)
{
    LineLog log(freshFolder("missing") / "no-such-folder" / "probe.log");
    log.add("one");
    log.add("two");
    EXPECT_EQ(log.text(), "one\ntwo");
    EXPECT_FALSE(fs::exists(log.path()));
}
