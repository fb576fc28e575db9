/*
 * Tests LineLog, which keeps every added line in memory and writes its file so that after each add
 * the file holds every line so far, joined by line feeds. The cases cover escaping of control
 * characters and invalid bytes, a symlink at the log path, and a file that cannot be written.
 */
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
    // A per-test folder that is emptied first, so files from earlier runs cannot affect the
    // checks.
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
    // A line may begin with a line feed of its own. That feed is kept and gives the blank line in
    // the file.
    log.add("\n### second");
    log.add("vol=默认 peak=0.0000");
    EXPECT_EQ(contentOf(path), "first\n\n### second\nvol=默认 peak=0.0000");
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.text(), contentOf(path));
}

// Device names reach the line logs too: they are escaped as in the program's log (control
// characters, line separators, bytes that are no UTF-8, backslashes doubled), while the line
// breaks the diagnostics put in their own lines stay.
TEST(LineLog, ControlCharactersAreWrittenEscapedAndLineBreaksKept)
{
    const struct {
        std::string line;
        std::string written;
    } cases[] = {
        { std::string("sink=\x1b[31mRed\0 红 (uid\x7f)", 25), "sink=\\u001b[31mRed\\u0000 红 (uid\\u007f)" },
        { "\n### tap private=true", "\n### tap private=true" },
        { "name=\\u001b esc=\x1b dir=a\\b", "name=\\\\u001b esc=\\u001b dir=a\\\\b" },
        { "ls=\xe2\x80\xa8 ps=\xe2\x80\xa9 cr=\r", "ls=\\u2028 ps=\\u2029 cr=\\u000d" },
        { "overlong=\xe0\x80\x9b surrogate=\xed\xa0\x80 cut=\xe4\xbd",
            "overlong=\\xe0\\x80\\x9b surrogate=\\xed\\xa0\\x80 cut=\\xe4\\xbd" },
    };
    const fs::path path = freshFolder("controls") / "probe.log";
    LineLog log(path);
    std::string expected;
    for (const auto& c : cases) {
        log.add(c.line);
        // The expected file joins the escaped lines with LF and adds none after the last.
        expected += (expected.empty() ? "" : "\n") + c.written;
        EXPECT_EQ(log.lines().back(), c.written);
    }
    EXPECT_EQ(contentOf(path), expected);
    EXPECT_EQ(log.text(), contentOf(path));
}

TEST(LineLog, ReplacesALinkPlantedAtItsNameInsteadOfWritingThroughIt)
{
    const fs::path folder = freshFolder("link");
    const fs::path victim = folder / "victim.txt";
    std::ofstream(victim) << "keep";
    // The log's name is a symlink to a file holding "keep" before the LineLog exists.
    fs::create_symlink(victim, folder / "probe.log");

    LineLog log(folder / "probe.log");
    log.add("done");
    EXPECT_EQ(contentOf(victim), "keep");
    EXPECT_FALSE(fs::is_symlink(folder / "probe.log"));
    EXPECT_EQ(contentOf(folder / "probe.log"), "done");
}

TEST(LineLog, AFailedWriteIsIgnoredAndTheLinesAreKept)
{
    // The parent folder does not exist, so every write fails. add goes on, and text() still joins
    // both lines.
    LineLog log(freshFolder("missing") / "no-such-folder" / "probe.log");
    log.add("one");
    log.add("two");
    EXPECT_EQ(log.text(), "one\ntwo");
    EXPECT_FALSE(fs::exists(log.path()));
}
