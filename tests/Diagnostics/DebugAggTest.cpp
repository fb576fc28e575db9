#include <gtest/gtest.h>

#include <cstdlib>

#include "Diagnostics/DebugAgg.h"
#include "Diagnostics/ProbeRun.h"

namespace {

const char* const labels[] = {
    "clock=mic subs=[mic] tap",
    "clock=spk subs=[spk] tap",
    "clock=mic subs=[] tap",
    "clock=mic subs=[mic] noTap",
    "clock=nux subs=[nux] tap",
};

size_t countStartingWith(const ProbeRun& run, const std::string& prefix)
{
    size_t n = 0;
    for (const auto& line : run.lines)
        n += line.rfind(prefix, 0) == 0;
    return n;
}

}

TEST(DebugAgg, RunsEveryVariantForAPrivateAndAPublicTap)
{
    const ProbeRun run = ProbeRun::stepped("fixtures", DebugAgg::probe);
    ASSERT_EQ(run.exitStatus, 0) << run.text;
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.front(), "defaultOut=BuiltInSpeakerDevice");
    EXPECT_EQ(run.lines.back(), "done");
    EXPECT_EQ(countStartingWith(run, "### tap private=true status=0 id="), 1u) << run.text;
    EXPECT_EQ(countStartingWith(run, "### tap private=false status=0 id="), 1u) << run.text;
    EXPECT_EQ(countStartingWith(run, "tap format=48000.0 Hz ch=2 bits=32"), 2u) << run.text;
    for (const char* label : labels)
        EXPECT_EQ(countStartingWith(run, std::string(label) + ": in="), 2u) << label << "\n" << run.text;
    // Every variant that carries the tap hears the system, louder than the microphone's 0.2 test
    // signal; the one without only hears the microphone. The window is short, so the two playing
    // applications' tones need not line up to a joint peak: one of them is enough.
    for (const auto& line : run.lines) {
        const auto at = line.find(" peak=");
        if (at == std::string::npos)
            continue;
        const double peak = std::atof(line.c_str() + at + 6);
        if (line.find(" noTap:") != std::string::npos)
            EXPECT_EQ(line, "clock=mic subs=[mic] noTap: in=2 buffers=1 peak=0.2000");
        else
            EXPECT_GT(peak, 0.3) << line;
    }
    // Inputs: the sub-device's streams, then the tap's stereo stream.
    EXPECT_EQ(countStartingWith(run, "clock=mic subs=[mic] tap: in=4 buffers=2 "), 2u);
    EXPECT_EQ(countStartingWith(run, "clock=mic subs=[] tap: in=2 buffers=1 "), 2u);
    EXPECT_EQ(countStartingWith(run, "clock=nux subs=[nux] tap: in=4 buffers=2 "), 2u);
}

TEST(DebugAgg, VariantsOfMissingDevicesFailAndTheRunStillCompletes)
{
    const ProbeRun run = ProbeRun::stepped("default", DebugAgg::probe);
    ASSERT_EQ(run.exitStatus, 0) << run.text;
    EXPECT_EQ(run.lines.back(), "done");
    for (const char* label :
        { "clock=mic subs=[mic] tap", "clock=mic subs=[] tap", "clock=mic subs=[mic] noTap" })
        EXPECT_EQ(countStartingWith(run, std::string(label) + ": create failed "), 2u) << label << run.text;
    EXPECT_EQ(countStartingWith(run, "clock=spk subs=[spk] tap: in=2 buffers=1 peak="), 2u) << run.text;
}
