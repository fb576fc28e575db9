/*
 * Checks ToneWriter::writeTone, which writes a stereo 16-bit sine WAV at a path and reports
 * success as a bool. Files are read back with the tests' own readWav and compared with
 * WavWriter::header; further tests cover a symlink planted at the path, rewriting, and failures
 * that must leave no file behind.
 */
#include "Audio/ToneWriter.h"

#include "Audio/WavReader.h"
#include "Audio/WavWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {
// Created on every call, so tests need not run in any order.
fs::path toneFolder()
{
    const fs::path folder = fs::temp_directory_path() / "tones";
    fs::create_directories(folder);
    return folder;
}
}

TEST(ToneWriter, FourSecondsAt48kHasTheExactHeaderAndLevel)
{
    const fs::path path = toneFolder() / "tavrine-selftest-tone.wav";
    ASSERT_TRUE(ToneWriter::writeTone(path, 4, 48000, 440));

    const auto wav = readWav(path);
    ASSERT_TRUE(wav);
    // 4 s times 48000 frames times 2 channels times 2 bytes is 768000 data bytes after the 44-byte
    // header.
    ASSERT_EQ(wav->bytes.size(), 44u + 768000u);
    const auto header = WavWriter::header(48000, 2, 768000);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), wav->bytes.begin()));
    // The RIFF size is the file size less 8: 768000 plus 36.
    EXPECT_EQ(wavLe(wav->bytes, 4, 4), 768000u + 36);
    EXPECT_EQ(wavLe(wav->bytes, 24, 4), 48000u);
    // 48000 frames times 4 bytes per frame.
    EXPECT_EQ(wavLe(wav->bytes, 28, 4), 192000u);
    EXPECT_EQ(wavLe(wav->bytes, 32, 2), 4u);
    EXPECT_EQ(wavLe(wav->bytes, 34, 2), 16u);
    EXPECT_EQ(wavLe(wav->bytes, 40, 4), 768000u);

    // The sine starts at phase zero, so frame 0 is silent on both channels.
    EXPECT_EQ(wav->samples[0], 0);
    EXPECT_EQ(wav->samples[1], 0);
    int largest = 0;
    bool channelsEqual = true;
    for (size_t i = 0; i < wav->samples.size(); i += 2) {
        largest = std::max(largest, std::abs(int(wav->samples[i])));
        channelsEqual = channelsEqual && wav->samples[i] == wav->samples[i + 1];
    }
    // Amplitude is 0.35 of full scale; int() truncates the product.
    EXPECT_EQ(largest, int(0.35 * 32767)); // 11468
    EXPECT_TRUE(channelsEqual);
    // 440 Hz at 48 kHz: a quarter period after 27.27 frames; frame 27 is close to the top.
    EXPECT_GT(wav->samples[2 * 27], 11400);
}

TEST(ToneWriter, ReplacesALinkPlantedAtTheNameInsteadOfWritingThroughIt)
{
    const fs::path folder = toneFolder();
    const fs::path victim = folder / "victim.txt";
    {
        std::ofstream(victim) << "keep me";
    }
    const fs::path path = folder / "planted.wav";
    fs::remove(path);
    // The tone's path is a link pointing at a text file.
    fs::create_symlink(victim, path);

    ASSERT_TRUE(ToneWriter::writeTone(path, 0.01, 48000, 440));
    EXPECT_FALSE(fs::is_symlink(path));
    // 0.01 s at 48000 is 480 frames of 4 bytes, plus the header.
    EXPECT_EQ(fs::file_size(path), 44u + 480u * 4);
    // Seven bytes, the file's original text, so nothing was written through the link.
    EXPECT_EQ(fs::file_size(victim), 7u);
}

TEST(ToneWriter, RewritingReplacesTheWholeFile)
{
    const fs::path path = toneFolder() / "again.wav";
    ASSERT_TRUE(ToneWriter::writeTone(path, 1, 48000, 440));
    // readWav refuses a file whose RIFF size is not the file size less 8, so leftover bytes of the
    // longer first file would fail here; 0.5 s at 8000 Hz is 4000 frames.
    ASSERT_TRUE(ToneWriter::writeTone(path, 0.5, 8000, 1000));
    const auto wav = readWav(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->sampleRate, 8000u);
    EXPECT_EQ(wav->frames(), 4000u);
}

TEST(ToneWriter, FailuresReportFalseAndLeaveNothingBehind)
{
    const fs::path folder = toneFolder() / "failures";
    fs::create_directories(folder);
    EXPECT_FALSE(ToneWriter::writeTone(folder / "missing" / "t.wav", 1, 48000, 440));
    EXPECT_FALSE(ToneWriter::writeTone(folder / "negative.wav", -1, 48000, 440));
    // 1e6 s at 192000 bytes a second is about 1.9e11 bytes, more than a 32-bit size holds.
    EXPECT_FALSE(ToneWriter::writeTone(folder / "huge.wav", 1e6, 48000, 440)); // past the 32-bit sizes
    fs::create_directories(folder / "a-folder.wav");
    EXPECT_FALSE(ToneWriter::writeTone(folder / "a-folder.wav", 1, 48000, 440));
    // The failed write leaves the directory in place.
    EXPECT_TRUE(fs::is_directory(folder / "a-folder.wav"));

    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 1u); // only the folder made above; no temporary files left over

    const fs::path empty = folder / "empty.wav";
    // Zero seconds still succeeds, writing only the header.
    ASSERT_TRUE(ToneWriter::writeTone(empty, 0, 48000, 440));
    EXPECT_EQ(fs::file_size(empty), 44u);
}
