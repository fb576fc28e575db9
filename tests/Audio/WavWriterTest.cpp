#include "Audio/WavWriter.h"

#include "Audio/WavReader.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <optional>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {
fs::path scratchFile(const std::string& name)
{
    const fs::path folder = fs::temp_directory_path() / "wav-writer";
    fs::create_directories(folder);
    return folder / name;
}

// The write system calls this thread has made so far, as the kernel counts them; nothing where
// it keeps no such count.
std::optional<uint64_t> writeCallsOfThisThread()
{
    std::ifstream io("/proc/thread-self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "syscw:")
            return value;
    return std::nullopt;
}

// Frame n holds n on the left and -n on the right.
std::vector<int16_t> numberedFrames(int first, int count)
{
    std::vector<int16_t> samples;
    for (int n = first; n < first + count; ++n) {
        samples.push_back(int16_t(n));
        samples.push_back(int16_t(-n));
    }
    return samples;
}
}

TEST(WavWriter, HeaderIsTheFixedPcmLayout)
{
    const auto h = WavWriter::header(48000, 2, 768000);
    const uint8_t expected[44] = { 'R', 'I', 'F', 'F', 0x24, 0xB8, 0x0B, 0x00, 'W', 'A', 'V', 'E', 'f', 'm',
        't', ' ', 16, 0, 0, 0, 1, 0, 2, 0, 0x80, 0xBB, 0x00, 0x00, 0x00, 0xEE, 0x02, 0x00, 4, 0, 16, 0, 'd',
        'a', 't', 'a', 0x00, 0xB8, 0x0B, 0x00 };
    EXPECT_EQ(std::vector<uint8_t>(h.begin(), h.end()), std::vector<uint8_t>(expected, expected + 44));
}

TEST(WavWriter, FloatSamplesBecomeRoundedClampedIntegers)
{
    const std::pair<float, int16_t> cases[]
        = { { 0.0f, 0 }, { 1.0f, 32767 }, { -1.0f, -32767 }, { 2.5f, 32767 }, { -7.0f, -32767 },
              { 0.25f, 8192 }, { -0.25f, -8192 }, { 1e-6f, 0 }, { std::nanf(""), 0 } };
    for (auto [in, out] : cases)
        EXPECT_EQ(WavWriter::pcm16(in), out) << in;
}

TEST(WavWriter, WrittenFramesReadBackWithAMatchingHeader)
{
    const fs::path path = scratchFile("frames.wav");
    auto writer = WavWriter::create(path, 44100, 2);
    const auto first = numberedFrames(0, 300), second = numberedFrames(300, 200);
    EXPECT_EQ(writer->write(first.data(), 300), 300);
    EXPECT_EQ(writer->write(second.data(), 200), 200);
    EXPECT_EQ(writer->framesWritten(), 500);
    EXPECT_TRUE(writer->close());

    const auto wav = readWav(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->sampleRate, 44100u);
    EXPECT_EQ(wav->channels, 2);
    EXPECT_EQ(wav->bitsPerSample, 16);
    EXPECT_EQ(wav->byteRate, 44100u * 4);
    EXPECT_EQ(wav->samples, numberedFrames(0, 500));
}

// The header can state the frames so far while the file stays open, so that a file whose writer
// never closes it still plays; a header that cannot be written changes nothing else.
TEST(WavWriter, TheHeaderStatesTheFramesSoFarWithoutClosing)
{
    const fs::path path = scratchFile("open.wav");
    auto writer = WavWriter::create(path, 48000, 2);
    const auto frames = numberedFrames(0, 500);
    ASSERT_EQ(writer->write(frames.data(), 300), 300);
    EXPECT_TRUE(writer->syncHeader());
    auto wav = readWav(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->samples, numberedFrames(0, 300));

    {
        FileSizeLimit full(2); // not even the header's sizes can be written
        EXPECT_FALSE(writer->syncHeader());
    }
    EXPECT_EQ(writer->error(), 0) << "no frame was lost";
    EXPECT_EQ(writer->framesWritten(), 300);
    ASSERT_EQ(writer->write(frames.data() + 600, 200), 200);
    EXPECT_TRUE(writer->syncHeader());
    wav = readWav(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->samples, numberedFrames(0, 500));
    EXPECT_TRUE(writer->close());
    EXPECT_EQ(readWav(path)->samples, numberedFrames(0, 500));
}

// A reader, or a kill, between a write of one size and a write of the other would find sizes that
// disagree: both change in one write (as the kernel counts this thread's writes). Where that
// write stops short (cut off by a size limit before the RIFF size, after it, halfway through the
// data size), the RIFF size still covers what the data size states, and the data size never
// states more than was written.
TEST(WavWriter, TheHeaderSizesChangeTogether)
{
    const auto frames = numberedFrames(0, 20000);
    constexpr uint32_t before = 300 * 4, after = 20000 * 4;
    for (const rlim_t cut : { 4, 8, 40, 42, 43, 44 }) {
        SCOPED_TRACE(cut);
        const fs::path path = scratchFile("sizes.wav");
        auto writer = WavWriter::create(path, 48000, 2);
        ASSERT_EQ(writer->write(frames.data(), 300), 300);
        ASSERT_TRUE(writer->syncHeader());
        ASSERT_EQ(writer->write(frames.data() + 600, 19700), 19700);
        {
            FileSizeLimit limit(cut);
            EXPECT_EQ(writer->syncHeader(), cut >= WavWriter::headerSize);
        }
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes { std::istreambuf_iterator<char>(in), {} };
        const uint32_t riff = wavLe(bytes, 4, 4), data = wavLe(bytes, 40, 4);
        EXPECT_GE(riff, data + 36);
        EXPECT_EQ(data % 4, 0u);
        EXPECT_LE(data, after);
        if (cut <= 4) {
            EXPECT_EQ(data, before);
        }
        if (cut >= WavWriter::headerSize) {
            EXPECT_EQ(riff, after + 36);
            EXPECT_EQ(data, after);
        }
    }

#if defined(__SANITIZE_ADDRESS__)
    // That runtime probes memory by writing it into a pipe, on this thread too, so the kernel's
    // count of write calls would not be the writer's alone.
    return;
#endif
    const fs::path path = scratchFile("one-write.wav");
    auto writer = WavWriter::create(path, 48000, 2);
    ASSERT_EQ(writer->write(frames.data(), 300), 300);
    const auto writesBefore = writeCallsOfThisThread();
    if (!writesBefore)
        GTEST_SKIP() << "the kernel counts no write calls here";
    ASSERT_TRUE(writer->syncHeader());
    EXPECT_EQ(*writeCallsOfThisThread() - *writesBefore, 1u);
}

TEST(WavWriter, CreateFailsInAMissingFolder)
{
    EXPECT_THROW(WavWriter::create(scratchFile("missing") / "x.wav", 48000, 2), std::system_error);
}

TEST(WavWriter, StopsGrowingAtTheSizeLimitAndKeepsTheHeaderRight)
{
    static_assert(WavWriter::maxDataBytes(2) == 0xFFFFFFD8);
    static_assert(WavWriter::maxDataBytes(2) + 36 <= UINT32_MAX);

    const fs::path path = scratchFile("limit.wav");
    auto writer = WavWriter::create(path, 48000, 2, 42); // room for 10 whole frames
    const auto frames = numberedFrames(0, 16);
    EXPECT_EQ(writer->write(frames.data(), 8), 8);
    EXPECT_FALSE(writer->full());
    EXPECT_EQ(writer->write(frames.data() + 16, 8), 2);
    EXPECT_TRUE(writer->full());
    EXPECT_EQ(writer->write(frames.data(), 1), 0);
    EXPECT_TRUE(writer->close());

    const auto wav = readWav(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->dataSize, 40u);
    EXPECT_EQ(wav->samples, numberedFrames(0, 10));
}

TEST(WavWriter, AShortWriteDoesNotShiftLaterFrames)
{
    const fs::path path = scratchFile("short.wav");
    auto writer = WavWriter::create(path, 48000, 2);
    const auto frames = numberedFrames(0, 200);
    ASSERT_EQ(writer->write(frames.data(), 100), 100);

    // Let the file take only two more bytes: the next write is cut off mid-frame, then refused.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = WavWriter::headerSize + 100 * 4 + 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const int64_t cut = writer->write(frames.data() + 200, 50);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(cut, 0);

    EXPECT_EQ(writer->write(frames.data() + 300, 50), 50);
    EXPECT_TRUE(writer->close());

    const auto wav = readWav(path);
    ASSERT_TRUE(wav);
    auto expected = numberedFrames(0, 100);
    const auto after = numberedFrames(150, 50);
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(wav->samples, expected);
}

// A header that cannot be written (a full disk) leaves no file that is not a WAV behind; a file
// that was there before is not the writer's to remove.
TEST(WavWriter, AHeaderThatCannotBeWrittenLeavesNoNewFile)
{
    for (const auto existing : { WavWriter::Existing::refuse, WavWriter::Existing::replace }) {
        const fs::path path
            = scratchFile(existing == WavWriter::Existing::refuse ? "new-refuse.wav" : "new-replace.wav");
        fs::remove(path);
        FileSizeLimit full(20);
        EXPECT_THROW(WavWriter::create(path, 48000, 2, UINT64_MAX, existing), std::system_error);
        EXPECT_FALSE(fs::exists(path));
    }
    const fs::path earlier = scratchFile("earlier.wav");
    WavWriter::create(earlier, 48000, 2)->close();
    FileSizeLimit full(20);
    EXPECT_THROW(WavWriter::create(earlier, 48000, 2), std::system_error);
    EXPECT_TRUE(fs::exists(earlier));
}
