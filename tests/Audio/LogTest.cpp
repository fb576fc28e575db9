#include "Audio/Log.h"
#include "Audio/AppPaths.h"

#include "support/ChildFolder.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class LogTest : public ::testing::Test {
protected:
    void TearDown() override { Log::flush(); }

    fs::path logFile() const { return home_ / "Library/Application Support/Tavrine/log.txt"; }

    std::string contents() const
    {
        std::ifstream in(logFile(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        std::istringstream in(contents());
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    }

    TempFolder temp_ { "log-home" };
    fs::path home_ = temp_.path();
    ScopedEnv homeEnv_ { "HOME", home_.c_str() };
};

// A death-test child logs where the parent reads: into the parent's home.
void logInParentsHome()
{
    setenv("HOME", ChildFolder::path().c_str(), 1);
}

// "[YYYY-MM-DDTHH:MM:SSZ] message" -> message
std::string messageOf(const std::string& line)
{
    const std::string shape = "[dddd-dd-ddTdd:dd:ddZ] ";
    bool stamped = line.size() >= shape.size();
    for (size_t i = 0; stamped && i < shape.size(); ++i)
        stamped = shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(line[i])) : line[i] == shape[i];
    return stamped ? line.substr(shape.size()) : "<unstamped: " + line + ">";
}

TEST_F(LogTest, FirstWriteCreatesFolderAndFileWithOneLine)
{
    ASSERT_FALSE(fs::exists(home_ / "Library"));
    Log::write("hello 你好");
    Log::flush();
    const auto text = contents();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(messageOf(text), "hello 你好\n");
    EXPECT_EQ(Log::url(), logFile());
}

TEST_F(LogTest, TimestampIsCurrentUtc)
{
    const std::time_t before = std::time(nullptr);
    Log::write("x");
    Log::flush();
    const std::time_t after = std::time(nullptr);
    std::tm parsed {};
    std::istringstream in(contents().substr(1, 20));
    in >> std::get_time(&parsed, "%Y-%m-%dT%H:%M:%SZ");
    ASSERT_FALSE(in.fail());
    const std::time_t stamped = timegm(&parsed);
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, after);
}

TEST_F(LogTest, AppendsToAnExistingLogWithoutTruncating)
{
    fs::create_directories(logFile().parent_path());
    std::ofstream(logFile()) << "older line\n";
    Log::write("first");
    Log::write("second");
    Log::flush();
    const auto all = lines();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], "older line");
    EXPECT_EQ(messageOf(all[1]), "first");
    EXPECT_EQ(messageOf(all[2]), "second");
}

// Read in a terminal, the log must not run what a message carries (a device name with an escape
// sequence, say): control characters, the line and paragraph separators and bytes that are no
// UTF-8 are written as escapes, so one message is one line; a backslash is doubled, so an escape
// in the log never stands for text that merely looks like one. Every other text is unchanged.
TEST_F(LogTest, ControlCharactersAreWrittenEscapedAndOtherTextUnchanged)
{
    struct Case {
        std::string message;
        std::string written;
    };
    const Case cases[] = {
        { "", "" },
        { "hello 你好 ü € 😀 ~ \"quoted\"", "hello 你好 ü € 😀 ~ \"quoted\"" },
        { "\x1b[31mRed\x1b[0m", "\\u001b[31mRed\\u001b[0m" },
        // The text "\u001b" and the character ESC are told apart.
        { "text \\u001b, esc \x1b", "text \\\\u001b, esc \\u001b" },
        { "C:\\dir\\ \\\\ \\xff \\", "C:\\\\dir\\\\ \\\\\\\\ \\\\xff \\\\" },
        { std::string("a\0b", 3), "a\\u0000b" },
        { "one\ntwo\r\tthree", "one\\u000atwo\\u000d\\u0009three" },
        { "\x01\x1f del\x7f", "\\u0001\\u001f del\\u007f" },
        // C1 from its first (U+0080) to its last (U+009F); U+00A0 just past it stays.
        { "c1 \xc2\x9b[31m \xc2\x80 \xc2\x9f \xc2\xa0", "c1 \\u009b[31m \\u0080 \\u009f \xc2\xa0" },
        // U+2028 and U+2029 break lines in many viewers; their neighbours U+2027 and U+202A do not.
        { "ls \xe2\x80\xa8 ps \xe2\x80\xa9 \xe2\x80\xa7\xe2\x80\xaa",
            "ls \\u2028 ps \\u2029 \xe2\x80\xa7\xe2\x80\xaa" },
        { "bad \xff\xfe, stray \x80, cut \xe4\xbd, past \xf4\x90\x80\x80",
            "bad \\xff\\xfe, stray \\x80, cut \\xe4\\xbd, past \\xf4\\x90\\x80\\x80" },
        // Overlong forms (an ESC in three bytes, a NUL in two) and surrogates are no UTF-8.
        { "overlong \xe0\x80\x9b[31m \xc0\x80 \xc0\xaf \xf0\x80\x80\x9b",
            "overlong \\xe0\\x80\\x9b[31m \\xc0\\x80 \\xc0\\xaf \\xf0\\x80\\x80\\x9b" },
        { "surrogate \xed\xa0\x80 \xed\xbf\xbf, last below \xed\x9f\xbf",
            "surrogate \\xed\\xa0\\x80 \\xed\\xbf\\xbf, last below \xed\x9f\xbf" },
        { "end cut \xe4\xbd", "end cut \\xe4\\xbd" },
        { "end cut \xf0\x9f\x98", "end cut \\xf0\\x9f\\x98" },
        { "end lead \xc3", "end lead \\xc3" },
    };
    for (const Case& c : cases)
        Log::write(c.message);
    Log::flush();
    const auto all = lines();
    ASSERT_EQ(all.size(), std::size(cases));
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(messageOf(all[i]), cases[i].written) << i;
    EXPECT_EQ(all[0].back(), ' '); // "] " then the line feed
}

TEST_F(LogTest, LinesFromSeveralThreadsArriveWholeAndInOrder)
{
    constexpr int kThreads = 6;
    constexpr int kLines = 300;
    const std::string padding(200, 'p'); // long lines would show torn writes
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int n = 0; n < kLines; ++n)
                Log::write("t" + std::to_string(t) + " " + std::to_string(n) + " " + padding);
        });
    for (auto& thread : threads)
        thread.join();
    Log::flush();

    std::map<int, int> next;
    const auto all = lines();
    ASSERT_EQ(all.size(), size_t(kThreads * kLines));
    for (const auto& line : all) {
        std::istringstream message(messageOf(line));
        char tag = 0;
        int thread = -1, n = -1;
        std::string rest;
        message >> tag >> thread >> n >> rest;
        ASSERT_EQ(tag, 't') << line;
        ASSERT_EQ(rest, padding) << line;
        EXPECT_EQ(n, next[thread]++) << "thread " << thread;
    }
}

TEST_F(LogTest, UncreatableFolderLosesLinesQuietly)
{
    std::ofstream(home_ / "Library") << "a file where the folder should be";
    Log::write("lost");
    Log::flush();
    EXPECT_FALSE(fs::exists(logFile()));
    // The writer is still alive: a home that works gets its lines.
    home_ /= "other";
    fs::create_directory(home_);
    setenv("HOME", home_.c_str(), 1);
    Log::write("kept");
    Log::flush();
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(messageOf(lines()[0]), "kept");
}

TEST_F(LogTest, QueuedLinesAreWrittenWhenTheProcessExits)
{
    const ChildFolder child(home_);
    EXPECT_EXIT(
        {
            logInParentsHome();
            for (int n = 0; n < 2000; ++n)
                Log::write("line " + std::to_string(n));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const auto all = lines();
    ASSERT_EQ(all.size(), 2000u);
    EXPECT_EQ(messageOf(all.back()), "line 1999");
}

TEST_F(LogTest, LinesFromStaticDestructorsAfterTheWriterStoppedAreStillWritten)
{
    const ChildFolder child(home_);
    EXPECT_EXIT(
        {
            logInParentsHome();
            struct LogsWhenDestroyed {
                ~LogsWhenDestroyed() { Log::write("from a static destructor"); }
            };
            static LogsWhenDestroyed early; // made before the writer, so destroyed after it stopped
            Log::write("before exit");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const auto all = lines();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(messageOf(all[0]), "before exit");
    EXPECT_EQ(messageOf(all[1]), "from a static destructor");
}

}
