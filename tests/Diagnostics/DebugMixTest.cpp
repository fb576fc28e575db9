/*
 * Runs the mix probe in this process on a stepped fixtures machine. It checks that the sink and
 * every tap each add a stereo input stream to one aggregate, and that only the taps hear sound.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "Diagnostics/DebugMix.h"
#include "Diagnostics/ProbeRun.h"

namespace {

std::vector<double> peaksOf(const std::string& line)
{
    std::vector<double> values;
    // Parses the comma list after the first '='. atof skips the space after each comma, so "0,
    // 0.21" gives 0 and 0.21.
    std::stringstream list(line.substr(line.find('=') + 1));
    for (std::string item; std::getline(list, item, ',');)
        values.push_back(std::atof(item.c_str()));
    return values;
}

}

TEST(DebugMix, TapsAndSinkShareOneAggregateWithAStereoStreamEach)
{
    const ProbeRun run = ProbeRun::stepped("fixtures", DebugMix::probe);
    ASSERT_EQ(run.exitStatus, 0) << run.text;
    ASSERT_EQ(run.lines.size(), 4u) << run.text;
    EXPECT_EQ(run.lines[0], "sink=BlackHole 2ch (BlackHole2ch_UID) in=2 out=2");
    EXPECT_EQ(run.lines[1], "input streams=[2, 2, 2] total=6");
    ASSERT_EQ(run.lines[2].rfind("per-buffer peaks=", 0), 0u) << run.text;
    EXPECT_EQ(run.lines[3], "done");

    // Eight entries; the sink hears nothing, each tap hears its own player (0.35 × 0.6).
    const std::vector<double> peaks = peaksOf(run.lines[2]);
    // There are eight entries but only three streams, so every entry after the two tap streams
    // must be exactly 0.
    ASSERT_EQ(peaks.size(), 8u);
    EXPECT_EQ(peaks[0], 0.0);
    EXPECT_NEAR(peaks[1], 0.21, 0.01);
    EXPECT_NEAR(peaks[2], 0.21, 0.01);
    for (size_t i = 3; i < peaks.size(); ++i)
        EXPECT_EQ(peaks[i], 0.0) << i;
}
