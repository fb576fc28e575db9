// The monitor test and the global test on a machine where only their own tone plays: measured on
// a stepped machine, and as the command line runs them.
#include <gtest/gtest.h>

#include "Diagnostics/LineLog.h"
#include "Diagnostics/ProbeRun.h"
#include "Diagnostics/ProbeText.h"
#include "Diagnostics/SelfTest.h"
#include "DiagnosticsRun.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace {

struct LogRun {
    int status = -1;
    std::vector<std::string> lines;
};

// The probe in this process on a stepped machine of the profile.
template <typename Probe> LogRun runStepped(const std::string& profile, Probe probe)
{
    TempFolder folder("experiment");
    const auto machine = installSteppedMachine(profile);
    LineLog log((folder.path() / "run.log").string());
    const int status = probe(log, steppedWait(machine));
    return { status, log.lines() };
}

LogRun runWithLog(std::vector<std::string> arguments, const std::string& profile)
{
    TempFolder folder("experiment");
    const auto log = folder.path() / "run.log";
    arguments.push_back(log.string());
    const auto run = runTavrine(arguments, profile);
    return { run.status, lines(readFile(log)) };
}

// The sixteen level lines of the global test; their t values run 0.00, 0.25, ... 3.75.
std::vector<std::string> tickLines(const std::vector<std::string>& log)
{
    std::vector<std::string> ticks;
    for (const std::string& line : log)
        if (line.rfind("t=", 0) == 0)
            ticks.push_back(line);
    return ticks;
}

// The whole-system tap hears the player's tone at 0.8 × 0.35 of full scale; the delivered level
// reads it as 1.412 times that.
constexpr double toneLevel = 0.8 * 0.35 * 1.412;

}

TEST(MonitorTest, MonitorOnTheSpeakersHearsTheTone)
{
    const auto run = runStepped(quietProfile(), [](LineLog& log, const ProbeWait& wait) {
        return SelfTest::monitorProbe("BuiltInSpeakerDevice", log, wait);
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_GE(run.lines.size(), 4u);
    EXPECT_EQ(run.lines[0], "sink=BlackHole 2ch monitor=Built-in Speakers out=2");
    EXPECT_EQ(run.lines[1], "delivery in=2");
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "monitor BuiltInSpeakerDevice started"),
        run.lines.end());
    const std::string& measured = run.lines[run.lines.size() - 2];
    ASSERT_EQ(measured.rfind("monitor maxLevel=", 0), 0u) << measured;
    EXPECT_GT(number(measured, "maxLevel="), 0.02);
    EXPECT_EQ(run.lines.back(), "RESULT=PASS");
}

TEST(MonitorTest, MissingDeviceEndsWithStatusTwo)
{
    for (const std::vector<std::string>& arguments :
        { std::vector<std::string> { "--monitortest", "" }, { "--monitortest", "NoSuchDevice" } }) {
        const auto run = runWithLog(arguments, quietProfile());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.lines, std::vector<std::string> { "missing device: " + arguments[1] });
    }
}

TEST(GlobalTest, TracesTheToneAndFollowsLiveGainAndDeviceVolume)
{
    ScopedEnv environment({ { "QUILDER_LIVE_GAIN", "0.5" }, { "QUILDER_LIVE_DEV_VOL", "3" } });
    const auto run = runStepped(quietProfile(), SelfTest::globalProbe);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 22u);
    EXPECT_EQ(run.lines[0], "tone=true");
    EXPECT_EQ(run.lines[1], "sink=BlackHole 2ch");
    EXPECT_EQ(run.lines[2], "start ioStatus=0 in=2 out=2");
    EXPECT_EQ(run.lines[7], "setSourceGain 0.5 while running");
    EXPECT_EQ(run.lines[12], "setDeviceVolume 3.0 while running");
    EXPECT_EQ(run.lines.back(), "done");

    const auto ticks = tickLines(run.lines);
    ASSERT_EQ(ticks.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ticks[i].substr(0, 7), ProbeText::format("t=%.2f ", i * 0.25));
    // The tone ends about 3.3 s after the engine starts; until then each tick reads its level.
    const auto expectNear = [&](int tick, double level) {
        EXPECT_NEAR(number(ticks[tick], "L="), level, 0.04 * level) << ticks[tick];
        EXPECT_NEAR(number(ticks[tick], "R="), level, 0.04 * level) << ticks[tick];
    };
    for (int tick = 1; tick <= 3; ++tick)
        expectNear(tick, toneLevel);
    for (int tick = 5; tick <= 7; ++tick)
        expectNear(tick, toneLevel * 0.5);
    // The device volume is clamped to 1.5.
    for (int tick = 9; tick <= 10; ++tick)
        expectNear(tick, toneLevel * 0.5 * 1.5);
}

TEST(GlobalTest, LateToneWithoutPairsOnAFallbackSink)
{
    ScopedEnv environment({ { "QUILDER_TEST_LATE", "1" }, { "QUILDER_TEST_NOPAIRS", "1" },
        { "QUILDER_TEST_SINK", "NoSuchSink" }, { "QUILDER_LIVE_GAIN", "loud" } });
    const auto run = runStepped(quietProfile(), SelfTest::globalProbe);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 20u);
    EXPECT_EQ(run.lines[1], "sink=BlackHole 2ch");
    EXPECT_EQ(run.lines[2].rfind("start ioStatus=0 in=2 ", 0), 0u) << run.lines[2];
    // Without a pair nothing is delivered, whatever plays.
    for (const std::string& tick : tickLines(run.lines))
        EXPECT_EQ(tick.substr(6), " L=0.0000 R=0.0000") << tick;
    EXPECT_EQ(run.lines.back(), "done");
}

TEST(GlobalTest, WithoutALoopbackSinkEndsWithStatusTwo)
{
    const auto run = runWithLog({ "--globaltest" }, "no-loopback");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.lines, (std::vector<std::string> { "tone=true", "no loopback sink" }));
}
