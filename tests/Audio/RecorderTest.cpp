#include "Audio/Recorder.h"

#include "Audio/WavReader.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {
fs::path recordingPath(const std::string& name)
{
    const fs::path folder = fs::temp_directory_path() / "recordings";
    fs::create_directories(folder);
    return folder / name;
}

// Frame n carries n and -n (wrapped to stay inside 16 bits) as float samples, so that every
// frame's position survives the conversion exactly.
int16_t frameValue(int n)
{
    return int16_t(n % 30000);
}

std::vector<float> frames(int first, int count)
{
    std::vector<float> samples;
    for (int n = first; n < first + count; ++n) {
        samples.push_back(float(frameValue(n)) / 32767.0f);
        samples.push_back(-float(frameValue(n)) / 32767.0f);
    }
    return samples;
}

std::vector<int16_t> expectedSamples(int first, int count)
{
    std::vector<int16_t> samples;
    for (int n = first; n < first + count; ++n) {
        samples.push_back(frameValue(n));
        samples.push_back(int16_t(-frameValue(n)));
    }
    return samples;
}

void feed(Recorder& recorder, int first, int count)
{
    const auto samples = frames(first, count);
    recorder.ring.write(samples.data(), count);
}

// Waits for the drain worker to have written at least that many frames (bounded, so a broken
// timer fails the test instead of hanging it).
bool drainedAtLeast(const Recorder& recorder, int64_t framesWanted)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (recorder.framesWritten() < framesWanted) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}
}

TEST(Recorder, OneSecondFromACallbackThreadBecomesFortyEightThousandFrames)
{
    Recorder recorder;
    const fs::path path = recordingPath("one-second.wav");
    recorder.start(path, 48000);

    // A callback thread delivers 512-frame cycles; halfway it waits until the worker has
    // drained on its own, so the timer and the writer really run side by side.
    std::thread callback([&] {
        for (int first = 0; first < 48000; first += 512) {
            const int count = std::min(512, 48000 - first);
            feed(recorder, first, count);
            if (first == 24064) {
                EXPECT_TRUE(drainedAtLeast(recorder, 24064));
            }
        }
    });
    callback.join();

    EXPECT_EQ(recorder.stop(), path);
    EXPECT_EQ(recorder.framesWritten(), 48000);
    const auto wav = readWav(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->formatTag, 1);
    EXPECT_EQ(wav->channels, 2);
    EXPECT_EQ(wav->sampleRate, 48000u);
    EXPECT_EQ(wav->bitsPerSample, 16);
    EXPECT_EQ(wav->frames(), 48000u);
    EXPECT_EQ(wav->samples, expectedSamples(0, 48000));
    EXPECT_EQ(recorder.stop(), std::nullopt);
}

// While the file grows its header follows, at most a second behind, so that a process killed
// mid-recording leaves a file that plays; the stop states the exact size.
TEST(Recorder, TheHeaderFollowsTheFileWhileItGrows)
{
    Recorder recorder;
    const fs::path path = recordingPath("growing.wav");
    recorder.start(path, 48000);
    for (int quarter = 1; quarter <= 8; ++quarter) {
        feed(recorder, (quarter - 1) * 12000, 12000);
        ASSERT_TRUE(drainedAtLeast(recorder, quarter * 12000));
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes { std::istreambuf_iterator<char>(in), {} };
        ASSERT_GE(bytes.size(), WavWriter::headerSize);
        const uint64_t written = bytes.size() - WavWriter::headerSize;
        const uint32_t stated = wavLe(bytes, 40, 4);
        SCOPED_TRACE(quarter);
        EXPECT_EQ(wavLe(bytes, 4, 4), stated + 36);
        EXPECT_EQ(stated % 4, 0u);
        EXPECT_LE(stated, written);
        EXPECT_LE(written - stated, 48000u * 4);
    }
    EXPECT_EQ(recorder.stop(), path);
    const auto wav = readWav(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->samples, expectedSamples(0, 96000));
}

TEST(Recorder, StopRightAfterStartWritesWhatTheRingHeld)
{
    Recorder recorder;
    feed(recorder, 0, 100);
    const fs::path path = recordingPath("immediate.wav");
    recorder.start(path, 44100);
    EXPECT_EQ(recorder.stop(), path);
    const auto wav = readWav(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->sampleRate, 44100u);
    EXPECT_EQ(wav->samples, expectedSamples(0, 100));

    Recorder empty;
    const fs::path emptyPath = recordingPath("empty.wav");
    empty.start(emptyPath, 48000);
    EXPECT_EQ(empty.stop(), emptyPath);
    ASSERT_TRUE(readWav(emptyPath));
    EXPECT_EQ(fs::file_size(emptyPath), 44u);
}

TEST(Recorder, StartThatCannotCreateTheFileThrowsAndRecordsNothing)
{
    Recorder recorder;
    EXPECT_THROW(recorder.start(recordingPath("no-such-folder") / "x.wav", 48000), std::system_error);
    EXPECT_EQ(recorder.stop(), std::nullopt);
    for (double rate : { 0.0, -48000.0, std::nan("") })
        EXPECT_THROW(recorder.start(recordingPath("bad-rate.wav"), rate), std::system_error) << rate;
    EXPECT_EQ(recorder.stop(), std::nullopt);
}

TEST(Recorder, StartingAgainCompletesTheFirstFile)
{
    Recorder recorder;
    const fs::path first = recordingPath("first.wav"), second = recordingPath("second.wav");
    recorder.start(first, 48000);
    feed(recorder, 0, 1000);
    recorder.start(second, 48000);
    feed(recorder, 1000, 500);
    EXPECT_EQ(recorder.stop(), second);

    const auto one = readWav(first), two = readWav(second);
    ASSERT_TRUE(one);
    ASSERT_TRUE(two);
    EXPECT_EQ(one->samples, expectedSamples(0, 1000));
    EXPECT_EQ(two->samples, expectedSamples(1000, 500));

    // Started twice within one second the store names both recordings alike: the file then
    // holds the second recording, whole.
    recorder.start(first, 48000);
    feed(recorder, 0, 300);
    recorder.start(first, 48000);
    feed(recorder, 300, 200);
    EXPECT_EQ(recorder.stop(), first);
    const auto again = readWav(first);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->samples, expectedSamples(300, 200));
}

TEST(Recorder, StopsGrowingAtTheFileLimitWithAValidHeader)
{
    Recorder recorder(400); // 100 frames
    const fs::path path = recordingPath("limit.wav");
    recorder.start(path, 48000);
    feed(recorder, 0, 250);
    EXPECT_EQ(recorder.stop(), path);
    const auto wav = readWav(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->dataSize, 400u);
    EXPECT_EQ(wav->samples, expectedSamples(0, 100));
}

TEST(Recorder, DestroyingARecordingRecorderCompletesTheFile)
{
    const fs::path path = recordingPath("dropped.wav");
    {
        Recorder recorder;
        recorder.start(path, 48000);
        feed(recorder, 0, 20000);
    }
    const auto wav = readWav(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->samples, expectedSamples(0, 20000));
}

TEST(Recorder, AFullRingIsWrittenByTheLastDrain)
{
    Recorder recorder;
    const fs::path path = recordingPath("full-ring.wav");
    feed(recorder, 0, Recorder::ringFrames);
    recorder.start(path, 48000);
    EXPECT_EQ(recorder.stop(), path);
    const auto wav = readWav(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->frames(), size_t(Recorder::ringFrames));
}

TEST(Recorder, AFailedWriteEndsTheFileThereAndNotesWhy)
{
    Recorder recorder;
    const fs::path path = recordingPath("cut.wav");
    recorder.start(path, 48000);
    feed(recorder, 0, 100);
    ASSERT_TRUE(drainedAtLeast(recorder, 100));
    EXPECT_EQ(recorder.failure(), 0);
    {
        // The file may not grow past its first 100 frames: the next drain fails.
        FileSizeLimit full(WavWriter::headerSize + 100 * 4 + 2);
        feed(recorder, 100, 100);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (recorder.failure() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
    EXPECT_EQ(recorder.failure(), EFBIG);

    // Room again: what comes later would leave a gap in the file, so it stays out.
    feed(recorder, 200, 100);
    EXPECT_EQ(recorder.stop(), path);
    EXPECT_EQ(recorder.failure(), EFBIG);
    EXPECT_EQ(recorder.framesWritten(), 100);
    EXPECT_DOUBLE_EQ(recorder.secondsWritten(), 100.0 / 48000);
    const auto wav = readWav(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->dataSize, 400u);
    EXPECT_EQ(wav->samples, expectedSamples(0, 100));

    // The next recording starts clean.
    recorder.start(recordingPath("after-cut.wav"), 48000);
    EXPECT_EQ(recorder.failure(), 0);
    recorder.stop();
}
