// The monitor reconnect probe on a stepped machine, and as the command line runs it.
#include <gtest/gtest.h>

#include "Diagnostics/DebugReconnect.h"
#include "Diagnostics/ProbeRun.h"
#include "DiagnosticsRun.h"
#include "support/TempFolder.h"

namespace {

// The probe in this process on a stepped machine of the profile.
std::vector<std::string> runProbe(const std::string& deviceUID, const std::string& profile, int* status)
{
    // Each run gets its own temporary folder for its log file.
    TempFolder folder("reconnect");
    const auto machine = installSteppedMachine(profile);
    LineLog log((folder.path() / "reconnect.log").string());
    *status = DebugReconnect::probe(deviceUID, log, steppedWait(machine));
    // Returns the lines LineLog kept in memory.
    return log.lines();
}

// The same run as the command line makes it.
std::vector<std::string> runCommand(const std::string& deviceUID, const std::string& profile, int* status)
{
    TempFolder folder("reconnect");
    const auto log = folder.path() / "reconnect.log";
    *status = runTavrine({ "--monreconnect", deviceUID, log.string() }, profile).status;
    return lines(readFile(log));
}

// Keeps the lines of one measurement series: those starting with the name followed by " t=". For
// example, "A-first t=0.25 …" belongs to A-first.
std::vector<std::string> series(const std::vector<std::string>& log, const std::string& name)
{
    std::vector<std::string> result;
    for (const std::string& line : log)
        if (line.rfind(name + " t=", 0) == 0)
            result.push_back(line);
    return result;
}

}

TEST(DebugReconnect, MonitorPlaysBeforeAndAfterTheRestart)
{
    int status = -1;
    const auto log = runProbe("BuiltInSpeakerDevice", quietProfile(), &status);
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "sink=BlackHole 2ch monitor=BuiltInSpeakerDevice");
    EXPECT_EQ(log.back(), "done");
    // An io status of 0 must appear both at the first start and when the monitors are applied
    // again.
    EXPECT_NE(std::find(log.begin(), log.end(), "start io=0"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "reapply io=0"), log.end());
    // The monitor starts once before the restart and once after it.
    EXPECT_EQ(std::count(log.begin(), log.end(), "monitor BuiltInSpeakerDevice started"), 2);
    for (const char* name : { "A-first", "B-reconnect" }) {
        const auto lines = series(log, name);
        ASSERT_EQ(lines.size(), 5u) << name;
        const char* times[] = { "0.00", "0.25", "0.50", "0.75", "1.00" };
        for (size_t i = 0; i < 5; ++i) {
            // Takes six characters after the name and its space, for example "t=0.25". The five
            // samples are 0.25 s apart.
            EXPECT_EQ(lines[i].substr(std::string(name).size() + 1, 6), std::string("t=") + times[i]);
            EXPECT_NE(lines[i].find(" units=1"), std::string::npos) << lines[i];
        }
        // The tone plays all through both series.
        for (const std::string& line : lines) {
            EXPECT_GT(number(line, "L="), 0.05) << line;
            EXPECT_GT(number(line, "R="), 0.05) << line;
        }
    }
}

TEST(DebugReconnect, UnknownMonitorDeviceReportsNoLevels)
{
    int status = -1;
    const auto log = runProbe("NoSuchDevice", quietProfile(), &status);
    EXPECT_EQ(status, 0);
    // The failure is logged once for each start, so twice.
    EXPECT_EQ(std::count(log.begin(), log.end(), "monitor NoSuchDevice failed: 监听设备不存在"), 2);
    for (const char* name : { "A-first", "B-reconnect" }) {
        const auto lines = series(log, name);
        ASSERT_EQ(lines.size(), 5u) << name;
        for (const std::string& line : lines)
            EXPECT_NE(line.find(" L=-1.0000 R=-1.0000 units=0"), std::string::npos) << line;
    }
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "done");
}

TEST(DebugReconnect, WithoutBlackHoleEndsWithStatusTwo)
{
    int status = -1;
    // On a profile without the loopback device, the command's log holds that single line and
    // nothing else.
    EXPECT_EQ(runCommand("BuiltInSpeakerDevice", "no-loopback", &status),
        std::vector<std::string> { "no BlackHole" });
    EXPECT_EQ(status, 2);
}
