#include "Audio/LevelStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

TEST(LevelStore, PushReplacesBothListsAndResetEmptiesThem)
{
    LevelStore store;
    EXPECT_TRUE(store.snapshot().levels.empty());

    const std::vector<float> sixteen(16, 0.5f), two { 0.1f, 0.2f }, three { 1, 2, 3 };
    store.push(sixteen, sixteen, 512);
    store.push(two, three, 256);
    auto values = store.snapshot();
    EXPECT_EQ(values.levels, two);
    EXPECT_EQ(values.peak, three);
    EXPECT_EQ(values.frames, 256);

    store.reset();
    values = store.snapshot();
    EXPECT_TRUE(values.levels.empty());
    EXPECT_TRUE(values.peak.empty());
    EXPECT_EQ(values.frames, 0);
}

TEST(LevelStore, ReaderNeverMixesTwoCycles)
{
    // The callback stays at most a few cycles ahead of what the reader has seen and goes on until
    // the reader has seen enough different cycles, so the two threads really overlap however
    // loaded the machine is. A reader that never gets anything ends the run at the deadline.
    constexpr int cyclesWanted = 500;
    constexpr int lead = 16;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    LevelStore store;
    std::atomic<int> cyclesSeen { 0 };
    std::atomic<bool> done { false };
    std::thread callback([&] {
        std::vector<float> levels(8), peak(8);
        for (int cycle = 1; cyclesSeen < cyclesWanted; ++cycle) {
            while (cycle > lead * (cyclesSeen + 1) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            levels.assign(8, float(cycle));
            peak.assign(8, float(cycle));
            store.push(levels, peak, cycle);
        }
        done = true;
    });

    bool consistent = true;
    int lastCycle = 0;
    while (!done) {
        const auto values = store.snapshot();
        if (values.levels.empty())
            continue;
        for (float v : values.levels)
            consistent = consistent && v == float(values.frames);
        for (float v : values.peak)
            consistent = consistent && v == float(values.frames);
        if (values.frames != lastCycle) {
            lastCycle = values.frames;
            ++cyclesSeen;
        }
    }
    callback.join();
    EXPECT_TRUE(consistent);
    EXPECT_GE(cyclesSeen, cyclesWanted) << "the reader read too little to tell";
}
