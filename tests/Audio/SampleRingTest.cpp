#include "Audio/SampleRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {
// Frames numbered from `first`: left = n, right = -n, so order and channel are both visible.
std::vector<float> numbered(int first, int count)
{
    std::vector<float> samples;
    for (int n = first; n < first + count; ++n) {
        samples.push_back(float(n));
        samples.push_back(-float(n));
    }
    return samples;
}

void write(SampleRing& ring, int first, int count)
{
    const auto samples = numbered(first, count);
    ring.write(samples.data(), count);
}
}

TEST(SampleRing, ReadBeforeEnoughFramesGivesSilenceThenTheNewestFrames)
{
    SampleRing ring(2, 24000);
    std::vector<float> out(2 * 512, 7.0f);
    EXPECT_EQ(ring.read(out.data(), 512), 0);
    EXPECT_EQ(out, std::vector<float>(2 * 512, 0.0f));

    write(ring, 0, 511);
    EXPECT_EQ(ring.read(out.data(), 512), 0);
    write(ring, 511, 1);
    EXPECT_EQ(ring.read(out.data(), 512), 512);
    EXPECT_EQ(out, numbered(0, 512));

    // Reading does not consume, and a reader faster than the writer sees the same frames again.
    EXPECT_EQ(ring.read(out.data(), 512), 512);
    EXPECT_EQ(out, numbered(0, 512));
    std::vector<float> consumed(2 * 600);
    EXPECT_EQ(ring.consume(consumed.data(), 600), 512);
}

TEST(SampleRing, WritesAcrossTheEndComeBackInOrder)
{
    SampleRing ring(2, 1000);
    write(ring, 0, 700);
    std::vector<float> out(2 * 700);
    ASSERT_EQ(ring.consume(out.data(), 700), 700);

    write(ring, 700, 600); // runs 700..999, then 0..299
    std::vector<float> newest(2 * 600);
    EXPECT_EQ(ring.read(newest.data(), 600), 600);
    EXPECT_EQ(newest, numbered(700, 600));
    std::vector<float> consumed(2 * 600);
    EXPECT_EQ(ring.consume(consumed.data(), 600), 600);
    EXPECT_EQ(consumed, numbered(700, 600));
}

TEST(SampleRing, ConsumeTakesAtMostMaxFramesAndNothingWhenCaughtUp)
{
    SampleRing ring(2, 24000);
    write(ring, 0, 10);
    std::vector<float> out(2 * 10);
    ASSERT_EQ(ring.consume(out.data(), 10), 10);

    std::vector<float> untouched(2 * 4, 3.0f);
    EXPECT_EQ(ring.consume(untouched.data(), 4), 0);
    EXPECT_EQ(untouched, std::vector<float>(2 * 4, 3.0f));
    EXPECT_EQ(ring.consume(untouched.data(), 0), 0);
    EXPECT_EQ(ring.read(untouched.data(), 0), 0);
    ring.write(nullptr, 5);
    ring.write(out.data(), -1);
    EXPECT_EQ(ring.consume(untouched.data(), 4), 0);
}

TEST(SampleRing, OverrunKeepsTheNewestFrames)
{
    SampleRing ring(2, 24000);
    write(ring, 0, 30000); // one write longer than the ring
    std::vector<float> newest(2 * 24000);
    EXPECT_EQ(ring.read(newest.data(), 24000), 24000);
    EXPECT_EQ(newest, numbered(6000, 24000));

    // Frames the reader had not consumed are overwritten in place; consume is not resynchronised
    // but never copies outside the ring.
    SampleRing small(2, 8);
    write(small, 0, 4);
    write(small, 4, 4);
    write(small, 8, 4);
    std::vector<float> out(2 * 5);
    EXPECT_EQ(small.read(out.data(), 5), 5);
    EXPECT_EQ(out, numbered(7, 5));
    std::vector<float> consumed(2 * 12);
    EXPECT_EQ(small.consume(consumed.data(), 3), 3);
    EXPECT_EQ(consumed[0], 8.0f); // position 0 now holds frame 8
    EXPECT_EQ(small.consume(consumed.data(), 12), 9);
}

TEST(SampleRing, ConsumerOnAnotherThreadReceivesAnUnbrokenStream)
{
    constexpr int total = 200000;
    constexpr int chunk = 512;
    SampleRing ring(2, 4096);
    std::atomic<int> consumedFrames { 0 };

    std::thread writer([&] {
        for (int first = 0; first < total; first += chunk) {
            // Stay within the ring so the stream stays gapless.
            while (first + chunk - consumedFrames.load() > ring.capacity())
                std::this_thread::yield();
            write(ring, first, chunk);
        }
    });

    std::vector<float> out(2 * 1000);
    int expected = 0;
    bool inOrder = true;
    while (expected < total) {
        const int n = ring.consume(out.data(), 1000);
        for (int i = 0; i < n; ++i, ++expected)
            inOrder = inOrder && out[2 * i] == float(expected) && out[2 * i + 1] == -float(expected);
        consumedFrames.store(expected);
        if (n == 0)
            std::this_thread::yield();
    }
    writer.join();
    EXPECT_TRUE(inOrder);
}

TEST(SampleRing, ReaderOnAnotherThreadAlwaysSeesConsecutiveNewestFrames)
{
    // The writer stays at most a few writes ahead of the reader's fresh reads and goes on until
    // there were enough of them, so the reads really race the writes however loaded the machine
    // is. A reader that never gets anything ends the run at the deadline.
    constexpr int readsWanted = 500;
    constexpr int lead = 16;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    SampleRing ring(2, 2048);
    std::atomic<int> freshReads { 0 };
    std::atomic<bool> done { false };
    std::thread writer([&] {
        for (int writes = 1; freshReads < readsWanted; ++writes) {
            while (writes > lead * (freshReads + 1) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            write(ring, (writes - 1) * 256, 256);
        }
        done = true;
    });

    std::vector<float> out(2 * 512);
    bool consecutive = true;
    float lastFirst = -1;
    while (!done) {
        if (ring.read(out.data(), 512) == 0)
            continue;
        for (int i = 1; i < 512; ++i)
            consecutive = consecutive && out[2 * i] == out[2 * (i - 1)] + 1 && out[2 * i + 1] == -out[2 * i];
        if (out[0] != lastFirst) {
            lastFirst = out[0];
            ++freshReads;
        }
    }
    writer.join();
    EXPECT_TRUE(consecutive);
    EXPECT_GE(freshReads, readsWanted) << "the reader read too little to tell";
}
