#include "Audio/RepeatingWorker.h"

#include <gtest/gtest.h>

#include <atomic>

TEST(RepeatingWorker, TicksUntilStoppedAndNeverAfter)
{
    std::atomic<int> ticks { 0 };
    RepeatingWorker worker("test.worker", std::chrono::milliseconds(1), [&] { ++ticks; });
    while (ticks < 3)
        std::this_thread::yield();
    worker.stop();
    const int atStop = ticks;
    worker.stop();
    EXPECT_EQ(ticks, atStop);
}

TEST(RepeatingWorker, StopWaitsForARunningTick)
{
    std::atomic<bool> entered { false }, release { false }, finished { false };
    RepeatingWorker worker("test.worker", std::chrono::milliseconds(1), [&] {
        if (finished)
            return;
        entered = true;
        while (!release)
            std::this_thread::yield();
        finished = true;
    });
    while (!entered)
        std::this_thread::yield();
    std::thread releaser([&] { release = true; });
    worker.stop();
    EXPECT_TRUE(finished);
    releaser.join();
}
