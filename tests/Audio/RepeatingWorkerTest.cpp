/*
 * Runs RepeatingWorker with a one-millisecond period and checks three things: ticks stop at
 * stop(), a second stop changes nothing, and stop() waits for a tick already running before it
 * returns.
 */
#include "Audio/RepeatingWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Waits until the condition holds, at most a generous while; whether it came to hold.
template <typename Condition> bool eventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

}

TEST(RepeatingWorker, TicksUntilStoppedAndNeverAfter)
{
    std::atomic<int> ticks { 0 };
    RepeatingWorker worker("test.worker", std::chrono::milliseconds(1), [&] { ++ticks; });
    ASSERT_TRUE(eventually([&] { return ticks >= 3; }));
    worker.stop();
    const int atStop = ticks;
    // A second stop must be harmless, and no tick may come after the first stop.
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
    if (!eventually([&] { return entered.load(); })) {
        release = true;
        FAIL() << "the tick never ran";
    }
    // The release comes from another thread while stop() blocks; finished being true afterwards
    // shows stop() waited for the running tick.
    std::thread releaser([&] { release = true; });
    worker.stop();
    EXPECT_TRUE(finished);
    releaser.join();
}
