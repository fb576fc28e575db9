/*
 * Checks the pair probe in this process on a stepped machine, where two taps must show up as two
 * separate stereo pairs of a four-channel aggregate. It also tests PairLevels, which the probe
 * uses. measure reads an AudioBufferList into up to four flat channel levels, keeping the highest
 * RMS seen. snapshot returns those four values.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "Diagnostics/DebugPair.h"
#include "Diagnostics/ProbeRun.h"

TEST(DebugPair, TwoTapsArriveAsTwoSeparatePairs)
{
    const ProbeRun run = ProbeRun::stepped("fixtures", DebugPair::probe);
    ASSERT_EQ(run.exitStatus, 0) << run.text;
    ASSERT_EQ(run.lines.size(), 5u) << run.text;
    EXPECT_EQ(run.lines[0].rfind("taps: A=", 0), 0u);
    EXPECT_EQ(run.lines[1], "aggregate in=4 ch (expect 4)");
    EXPECT_EQ(run.lines[2].rfind("pair1 L/R = ", 0), 0u);
    EXPECT_EQ(run.lines[3].rfind("pair2 L/R = ", 0), 0u);
    EXPECT_EQ(run.lines[4], "RESULT=PASS（两对声道各自独立）");
}

// Levels per flat channel (2 × buffer + channel) as RMS over the buffer's frames.
TEST(DebugPair, LevelsFollowTheBufferLayout)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> channels; // per buffer
        std::array<float, 4> expected;
    };
    // Every channel k of every buffer carries the constant 0.1 × (k + 1) (RMS = that value).
    const std::vector<Case> cases {
        { "one interleaved four-channel buffer", { 4 }, { 0.1f, 0.2f, 0.3f, 0.4f } },
        { "two stereo buffers", { 2, 2 }, { 0.1f, 0.2f, 0.1f, 0.2f } },
        { "six channels: beyond the fourth ignored", { 6 }, { 0.1f, 0.2f, 0.3f, 0.4f } },
        { "a mono buffer leaves its second slot", { 1, 2 }, { 0.1f, 0.0f, 0.1f, 0.2f } },
        { "an empty buffer still counts", { 0, 2 }, { 0.0f, 0.0f, 0.1f, 0.2f } },
    };
    constexpr uint32_t frames = 64;
    for (const Case& c : cases) {
        std::vector<std::vector<float>> storage;
        // The list is allocated as raw bytes sized by audioBufferListSize, so it can hold as many
        // buffers as the case has.
        std::vector<uint8_t> listBytes(audioBufferListSize(uint32_t(c.channels.size())));
        auto* list = reinterpret_cast<AudioBufferList*>(listBytes.data());
        list->numberBuffers = uint32_t(c.channels.size());
        for (size_t b = 0; b < c.channels.size(); ++b) {
            const uint32_t ch = c.channels[b];
            storage.emplace_back(size_t(frames) * ch);
            for (uint32_t f = 0; f < frames; ++f)
                for (uint32_t k = 0; k < ch; ++k)
                    storage.back()[f * ch + k] = 0.1f * float(k + 1);
            list->buffers[b]
                = { ch, uint32_t(storage.back().size() * 4), ch ? storage.back().data() : nullptr };
        }
        DebugPair::PairLevels levels;
        levels.measure(list);
        const auto got = levels.snapshot();
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-5) << c.name << " channel " << i;
    }
}

TEST(DebugPair, LevelsAreRunningMaxima)
{
    // The loud buffer is 32 stereo frames at 0.5, and the quiet one is the same size at 0.1.
    std::vector<float> loud(2 * 32, 0.5f), quiet(2 * 32, 0.1f);
    AudioBufferList list;
    list.numberBuffers = 1;
    list.buffers[0] = { 2, uint32_t(loud.size() * 4), loud.data() };
    DebugPair::PairLevels levels;
    levels.measure(&list);
    // Only the data pointer changes, while the channel count and byte size stay. The snapshot
    // still shows 0.5, so levels never fall between measures.
    list.buffers[0].data = quiet.data();
    levels.measure(&list);
    EXPECT_NEAR(levels.snapshot()[0], 0.5f, 1e-6);
    EXPECT_NEAR(levels.snapshot()[1], 0.5f, 1e-6);
}
