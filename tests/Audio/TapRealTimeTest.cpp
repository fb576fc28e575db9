// The tap engine and a monitor on a real-time machine: the device threads run the callbacks while
// the test thread reads levels and changes the monitor, as the store does.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TapFixture.h"

namespace {

class TapRealTimeTest : public TapFixture {
protected:
    SimClockMode mode() const override { return SimClockMode::realTime; }
};

}

TEST_F(TapRealTimeTest, MetersAndMonitorsRunBesideTheMainThread)
{
    start({ pair({ keyOf(tunes) }), pair({ globalKey }) }, { app(tunes), global() });
    const Uuid id = Uuid::random();
    // Rebuilds: the monitor moves between the two pairs while the devices run.
    for (int round = 0; round < 30; ++round) {
        engine->syncMonitors({ { id, usb, 1.0f, 0, 1, round % 2 } }, nullptr);
        engine->monitorLevels();
        engine->deliveryLevels();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Updates in place until both meters have seen sound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool metered = false, monitored = false;
    for (int round = 0; !(metered && monitored) && std::chrono::steady_clock::now() < deadline; ++round) {
        engine->syncMonitors({ { id, usb, round % 2 ? 0.5f : 1.0f, round % 3 - 1, 1, 0 } }, nullptr);
        metered = metered || engine->deliveryLevels().levels[0] > 0.1f;
        const auto levels = engine->monitorLevels();
        monitored = monitored || (levels.count(id) && levels.at(id).size() == 2 && levels.at(id)[1] > 0.1f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(metered);
    EXPECT_TRUE(monitored);
    engine->stop();
    EXPECT_EQ(machine->tapCount(), 0u);
    EXPECT_EQ(machine->ioProcCount(), 0u);
    EXPECT_TRUE(leftoverAggregates().empty());
}
