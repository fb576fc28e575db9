// The command-line tone player: a launched player is an audio process for as long as its file plays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "SimTestSupport.h"

using namespace simtest;

namespace {

// A 16-bit stereo WAV of a sine.
std::string writeTone(const std::string& name, double seconds, double frequency, int rate = 48000)
{
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    // Fractional frames are truncated: 0.5 s at 48000 gives 24000 frames, which at 4 bytes per
    // frame is 96000 data bytes.
    const uint32_t frames = uint32_t(seconds * rate);
    const uint32_t dataSize = frames * 4;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // A canonical 44-byte header follows: the RIFF size is 36 plus the data, then a 16-byte fmt
    // chunk of PCM (1) with 2 channels, the rate, a byte rate of rate*4 and a block align of 4 for
    // two 16-bit samples per frame.
    out.write("RIFF", 4);
    u32(36 + dataSize);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(uint32_t(rate));
    u32(uint32_t(rate) * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(dataSize);
    for (uint32_t i = 0; i < frames; ++i) {
        // The amplitude is 0.35 of full scale, and the same sample is written to left and right;
        // the cast to uint16_t keeps the two's-complement bits.
        const auto v = int16_t(std::sin(2 * M_PI * frequency * i / rate) * 0.35 * 32767);
        u16(uint16_t(v));
        u16(uint16_t(v));
    }
    return path;
}

}

TEST(SimProcessLaunch, APlayerPlaysItsFileToTheDefaultOutputUntilTheFileEnds)
{
    auto m = stepped();
    m->setProcessPlaying(501, false);
    m->setProcessPlaying(502, false);
    const std::string tone = writeTone("launch-tone.wav", 0.5, 440);
    // The player is launched at volume 0.5 on the temporary WAV; a positive pid and an empty error
    // mean it started.
    LaunchResult player = m->launch("/usr/bin/afplay", { "-v", "0.5", tone });
    ASSERT_GT(player.pid, 0);
    EXPECT_TRUE(player.error.empty());
    EXPECT_TRUE(m->isRunning(player.pid));
    ObjectID object = m->processObject(player.pid);
    ASSERT_NE(object, 0u);
    EXPECT_EQ(*value<uint32_t>(*m, object, "pir?"), 1u);
    EXPECT_EQ(*text(*m, object, "pbid"), "");
    EXPECT_FALSE(m->application(player.pid));
    EXPECT_EQ(*m->executablePath(player.pid), "/usr/bin/afplay");

    // After 0.25 s of the 0.5 s tone the speaker has heard it: the expected peak is the 0.35
    // amplitude times the -v 0.5 volume, 0.175 within 0.01, and the frequency is 440 Hz within 10.
    m->stepSeconds(0.25);
    auto stats = m->outputStats("BuiltInSpeakerDevice");
    EXPECT_NEAR(stats.peak, 0.35 * 0.5, 0.01);
    EXPECT_NEAR(stats.frequency(), 440, 10);

    // A further 0.3 s makes 0.55 s, past the end of the file, so the process must have stopped and
    // its object, looked up by pid, must be gone (0).
    m->stepSeconds(0.3);
    EXPECT_FALSE(m->isRunning(player.pid));
    EXPECT_EQ(m->processObject(player.pid), 0u);
}

TEST(SimProcessLaunch, TwoPlayersGetDistinctPidsAndTerminateEndsOne)
{
    auto m = stepped();
    // A 2 s tone keeps both players alive while the pids are compared, since this test never steps
    // the clock.
    const std::string tone = writeTone("two.wav", 2, 440);
    LaunchResult a = m->launch("/usr/bin/afplay", { "-v", "0.6", tone });
    LaunchResult b = m->launch("/usr/bin/afplay", { "-v", "0.6", tone });
    ASSERT_GT(a.pid, 0);
    ASSERT_GT(b.pid, 0);
    EXPECT_NE(a.pid, b.pid);
    // getpid() is the pid of the test binary itself, and a launched player must not reuse it.
    EXPECT_NE(a.pid, getpid());
    // Terminating one pid leaves the other running.
    m->terminate(a.pid);
    EXPECT_FALSE(m->isRunning(a.pid));
    EXPECT_TRUE(m->isRunning(b.pid));
}

TEST(SimProcessLaunch, AnUnreadableFileNeverPlaysAndOtherProgramsDoNotStart)
{
    auto m = stepped();
    // This counts the entries under "prs#" on the system object; an unplayable file must not add
    // one.
    const size_t before = ids(*m, kSystemObject, "prs#").size();
    LaunchResult missing = m->launch("/usr/bin/afplay", { "-v", "0.6", "/nonexistent/tone.wav" });
    // A missing file still yields a pid, but the process is already not running right after the
    // launch.
    EXPECT_GT(missing.pid, 0);
    EXPECT_FALSE(m->isRunning(missing.pid));
    EXPECT_EQ(ids(*m, kSystemObject, "prs#").size(), before);

    const std::string garbage = (std::filesystem::temp_directory_path() / "garbage.wav").string();
    // The file has a .wav name but text content; it is launched without -v and must fail the same
    // way.
    std::ofstream(garbage) << "not a wav file";
    EXPECT_FALSE(m->isRunning(m->launch("/usr/bin/afplay", { garbage }).pid));

    // A program other than the player path is refused outright, with pid 0 and a non-empty error.
    LaunchResult other = m->launch("/bin/sh", { "-c", "true" });
    EXPECT_EQ(other.pid, 0);
    EXPECT_FALSE(other.error.empty());
}

// What a tone path may name from outside: none of it is read as sound, and none of it blocks.
TEST(SimProcessLaunch, APathThatIsNoRegularFileOfASaneSizeIsNeverReadAndNeverBlocks)
{
    auto m = stepped();
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "launch-odd";
    // create_directories makes the folder and also a directory named tone.wav inside it.
    fs::create_directories(folder / "tone.wav");
    const fs::path fifo = folder / "fifo.wav";
    // Opening a FIFO for reading blocks until a writer appears, so a launch that opened it would
    // hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path huge = folder / "huge.wav";
    // The file starts with RIFF, so only its size, maxBytes + 1, can cause the refusal.
    std::ofstream(huge) << "RIFF";
    fs::resize_file(huge, WavFile::maxBytes + 1); // sparse: costs no disk

    struct Case {
        std::string path;
        std::string problem;
    };
    const Case cases[] = {
        { (folder / "tone.wav").string(), "not a regular file" },
        { "/dev/zero", "not a regular file" },
        { fifo.string(), "not a regular file" },
        { huge.string(), "larger than " + std::to_string(WavFile::maxBytes) + " bytes" },
    };
    const size_t before = ids(*m, kSystemObject, "prs#").size();
    for (const Case& c : cases) {
        // Stderr is captured for each launch on its own, and must hold exactly one line: the
        // player's name, the path and the problem.
        testing::internal::CaptureStderr();
        const LaunchResult player = m->launch("/usr/bin/afplay", { "-v", "0.6", c.path });
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_GT(player.pid, 0) << c.path;
        EXPECT_FALSE(m->isRunning(player.pid)) << c.path;
        EXPECT_EQ(said, "afplay: " + c.path + ": " + c.problem + "\n");
    }
    // None of the four launches may leave an entry under "prs#".
    EXPECT_EQ(ids(*m, kSystemObject, "prs#").size(), before);
    fs::remove_all(folder);
}
