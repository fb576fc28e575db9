/*
 * Tests how the command line is read: which mode the arguments select, the device UID, log path,
 * volume and scope name that come with it, how volume text becomes a number, and the switch name
 * of each mode. Every table case goes through parse, which puts an executable path in front.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "App/CommandLine.h"

using Mode = CommandLine::Mode;

namespace {

CommandLine parse(std::vector<std::string> args)
{
    // The first element is the program's path and never counts as a switch, so each case's own
    // arguments start at the second element.
    args.insert(args.begin(), "/Applications/Tavrine.app/Contents/MacOS/Tavrine");
    return CommandLine::parse(args);
}

}

TEST(CommandLine, SelectsModeAndArguments)
{
    struct Case {
        std::vector<std::string> args;
        Mode mode;
        std::string deviceUID;
        std::string logPath;
        float volume;
        std::string scopeName;
    };
    // The table expects the words after a switch to be taken by position even when they look like
    // switches: "--setvol uid 0.25 --volumes" gives volume 0.25 and scope "--volumes", and
    // "--pairtest --devices" gives log path "--devices". A word that is not a number, such as
    // "loud", leaves the volume at 1.
    const Case cases[] = {
        { {}, Mode::application, "", "", 1, "" },
        { { "--no-autostart" }, Mode::application, "", "", 1, "" },
        { { "--devices", "--selftest" }, Mode::selfTest, "", "", 1, "" },
        { { "--globaltest" }, Mode::globalTest, "", "/tmp/tavrine-global.log", 1, "" },
        { { "--monitortest", "spk" }, Mode::monitorTest, "spk", "/tmp/tavrine-monitor.log", 1, "" },
        { { "--monitortest" }, Mode::monitorTest, "", "/tmp/tavrine-monitor.log", 1, "" },
        { { "--monreconnect", "u", "/tmp/r.log", "extra" }, Mode::monitorReconnect, "u", "/tmp/r.log", 1,
            "" },
        { { "--monreconnect" }, Mode::monitorReconnect, "", "/tmp/tavrine-reconnect.log", 1, "" },
        { { "--aggtest" }, Mode::aggregateTest, "", "/tmp/tavrine-agg.log", 1, "" },
        { { "--gaintest" }, Mode::gainTest, "", "/tmp/gain.log", 1, "" },
        { { "--monstertest" }, Mode::monsterTest, "", "/tmp/monster.log", 1, "" },
        { { "--mixtest" }, Mode::mixTest, "", "/tmp/tavrine-mix.log", 1, "" },
        { { "--pairtest", "--devices" }, Mode::pairTest, "", "--devices", 1, "" },
        { { "--setvol" }, Mode::setVolume, "", "", 1, "in" },
        { { "--setvol", "uid", "loud", "out" }, Mode::setVolume, "uid", "", 1, "out" },
        { { "--setvol", "uid", "0.25", "--volumes" }, Mode::setVolume, "uid", "", 0.25f, "--volumes" },
        { { "--volumes", "--listapps" }, Mode::volumes, "", "", 1, "" },
        { { "--listapps", "--devices" }, Mode::devices, "", "", 1, "" },
        { { "--listapps" }, Mode::listApps, "", "", 1, "" },
        // Only whole arguments count, case-sensitively.
        { { "--DEVICES", "--devices=1", "-devices" }, Mode::application, "", "", 1, "" },
        // The first occurrence gives the arguments.
        { { "--aggtest", "/tmp/a.log", "--aggtest", "/tmp/b.log" }, Mode::aggregateTest, "", "/tmp/a.log", 1,
            "" },
        { { "x", "--mixtest" }, Mode::mixTest, "", "/tmp/tavrine-mix.log", 1, "" },
    };
    for (const auto& c : cases) {
        const auto line = parse(c.args);
        // A failure is labelled with the first argument only, so cases that start alike, such as
        // the two "--monitortest" rows, print the same label.
        const std::string context = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(line.mode, c.mode) << context;
        EXPECT_EQ(line.deviceUID, c.deviceUID) << context;
        EXPECT_EQ(line.logPath, c.logPath) << context;
        EXPECT_EQ(line.volume, c.volume) << context;
        EXPECT_EQ(line.scopeName, c.scopeName) << context;
    }
}

TEST(CommandLine, ExecutablePathIsNoSwitch)
{
    // Here "--devices" sits where the program's path goes, and an empty list has no path at all;
    // both end in application mode.
    EXPECT_EQ(CommandLine::parse({ "--devices" }).mode, Mode::application);
    EXPECT_EQ(CommandLine::parse({}).mode, Mode::application);
}

TEST(CommandLine, VolumeText)
{
    struct Case {
        const char* text;
        float value;
    };
    // Only a whole, plain number counts: a leading space, trailing letters or a decimal comma all
    // give the fallback 1, while negative values and values above 1 come back as written.
    const Case cases[] = {
        { "0.25", 0.25f },
        { "1", 1.0f },
        { "-0.5", -0.5f },
        { "1.7", 1.7f },
        { "2e-1", 0.2f },
        { "", 1.0f },
        { "abc", 1.0f },
        { "0.5x", 1.0f },
        { " 0.5", 1.0f },
        { "0,5", 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandLine::parseVolume(c.text), c.value) << c.text;
    // Parsed, but no finite number: the setter refuses these.
    EXPECT_TRUE(std::isnan(CommandLine::parseVolume("nan")));
    EXPECT_TRUE(std::isinf(CommandLine::parseVolume("inf")));
    // 1e50 is beyond float's range, so it reads as infinity rather than the fallback 1.
    EXPECT_TRUE(std::isinf(CommandLine::parseVolume("1e50")));
}

TEST(CommandLine, SwitchNames)
{
    // The application mode is chosen when no switch is given, so it has no switch name.
    EXPECT_EQ(CommandLine::switchName(Mode::application), "");
    EXPECT_EQ(CommandLine::switchName(Mode::monitorReconnect), "--monreconnect");
    EXPECT_EQ(CommandLine::switchName(Mode::listApps), "--listapps");
}
