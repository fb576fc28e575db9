#include "Audio/LevelStore.h"

#include <gtest/gtest.h>

#include <atomic>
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
    LevelStore store;
    std::atomic<bool> done { false };
    std::thread callback([&] {
        std::vector<float> levels(8), peak(8);
        for (int cycle = 1; cycle <= 50000; ++cycle) {
            levels.assign(8, float(cycle));
            peak.assign(8, float(cycle));
            store.push(levels, peak, cycle);
        }
        done = true;
    });

    bool consistent = true;
    while (!done) {
        const auto values = store.snapshot();
        for (float v : values.levels)
            consistent = consistent && v == float(values.frames);
        for (float v : values.peak)
            consistent = consistent && v == float(values.frames);
    }
    callback.join();
    EXPECT_TRUE(consistent);
}
