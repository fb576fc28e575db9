// A diagnostics run may end the process while an engine, its taps, a monitor and the simulated
// machine's I/O threads are all alive; the process must still end with its own status.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Audio/DeviceEngine.h"
#include "Diagnostics/DiagnosticsSupport.h"
#include "Diagnostics/ProbeWait.h"
#include "Diagnostics/SelfTest.h"
#include "Diagnostics/TonePlayer.h"
#include "Platform/Sim/SimulatedMachine.h"

namespace {

[[noreturn]] void exitWhileRunning()
{
    SimulatedMachine::installFromEnvironment();
    const auto tone = TonePlayer::temporaryFolder() / "exit-tone.wav";
    SelfTest::writeTone(tone, 4, 48000, 440);
    TonePlayer::play("0.8", tone);
    // Deliberately never stopped.
    auto* engine = new DeviceEngine;
    const auto input = Diagnostics::wholeSystemInput("global", true);
    engine->start("ExitTest", "exittest", "", "BlackHole2ch_UID", input.pairs, input.sources, false, {});
    MonitorSpec monitor;
    monitor.id = Uuid::random();
    monitor.deviceUID = "BuiltInSpeakerDevice";
    engine->syncMonitors({ monitor }, nullptr);
    sleepSeconds(0.3);
    std::exit(engine->isRunning() ? 3 : 4);
}

}

TEST(DiagnosticsExit, ProcessEndsWithItsStatusWhileEnginesRun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int run = 0; run < 5; ++run)
        EXPECT_EXIT(exitWhileRunning(), testing::ExitedWithCode(3), "");
}
