#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Diagnostics/ProbeRun.h"

// A machine without what a probe needs: the probe logs why and ends with status 2.
TEST(ProbePreconditions, MissingDeviceEndsWithItsLineAndStatus2)
{
    struct Case {
        const char* modeSwitch;
        const char* profile;
        const char* lastLine;
    };
    const std::vector<Case> cases {
        { "--mixtest", "no-loopback", "no loopback sink" },
        { "--gaintest", "no-output-only", "no output device" },
        { "--monstertest", "default", "missing monster devices" },
        // The pair probe plays and taps before it looks for a clock device.
        { "--pairtest", "no-output-only", "no clock" },
    };
    for (const Case& c : cases) {
        const ProbeRun run = ProbeRun::run(c.modeSwitch, c.profile);
        EXPECT_EQ(run.exitStatus, 2) << c.modeSwitch;
        ASSERT_FALSE(run.lines.empty()) << c.modeSwitch;
        EXPECT_EQ(run.lines.back(), c.lastLine) << c.modeSwitch;
        EXPECT_EQ(run.text.find("aggregate"), std::string::npos) << c.modeSwitch;
    }
}
