// A diagnostics tone path taken by a folder: the tone cannot be written or played, and every mode
// goes on as it would with a player that never sounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Diagnostics/DebugAgg.h"
#include "Diagnostics/DebugGain.h"
#include "Diagnostics/DebugMix.h"
#include "Diagnostics/DebugPair.h"
#include "Diagnostics/DebugReconnect.h"
#include "Diagnostics/LineLog.h"
#include "Diagnostics/ProbeRun.h"
#include "Diagnostics/SelfTest.h"
#include "Diagnostics/TonePlayer.h"
#include "DiagnosticsRun.h"
#include "support/TempFolder.h"

// Each case first puts a folder at every tone path, so the tone cannot be written or played. It
// then runs the mode's probe on a fresh stepped machine. Mix and pair need their tones' process
// objects; they end with status 2, while the other cases end with status 0.
TEST(UnreadableTone, EveryModeGoesOnWithoutItsTone)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::vector<std::string> tones;
        std::function<int(LineLog&, const ProbeWait&)> probe;
        int status;
        std::string lastLine;
    };
    const std::vector<Case> cases {
        { "monitor", { "tavrine-mon-tone.wav" },
            [](LineLog& log, const ProbeWait& wait) {
                return SelfTest::monitorProbe("BuiltInSpeakerDevice", log, wait);
            },
            0, "RESULT=FAIL" },
        { "reconnect", { "tavrine-rc-tone.wav" },
            [](LineLog& log, const ProbeWait& wait) {
                return DebugReconnect::probe("BuiltInSpeakerDevice", log, wait);
            },
            0, "done" },
        { "global", { "tavrine-global-tone.wav" }, SelfTest::globalProbe, 0, "done" },
        { "aggregate", { "tavrine-agg-tone.wav" }, DebugAgg::probe, 0, "done" },
        { "gain", { "gain-tone.wav" }, DebugGain::probe, 0, "done" },
        { "mix", { "mix-a.wav", "mix-b.wav" }, DebugMix::probe, 2, "no process objects" },
        { "pair", { "pair-a.wav", "pair-b.wav" }, DebugPair::probe, 2, "no process object for tone A" },
    };
    const fs::path temporary = TonePlayer::temporaryFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& tone : c.tones) {
            // This removes a leftover file or folder from an earlier run so that
            // create_directories starts clean.
            fs::remove_all(temporary / tone); // an earlier run's tone
            fs::create_directories(temporary / tone);
        }
        TempFolder folder("tone");
        const auto machine = installSteppedMachine(quietProfile());
        LineLog log((folder.path() / "run.log").string());
        // The player's refusal goes to stderr, so stderr is captured around the probe alone.
        testing::internal::CaptureStderr();
        const int status = c.probe(log, steppedWait(machine));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status);
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines().back(), c.lastLine);
        // Only the first tone's path is checked. For the two-tone cases that is the a tone.
        EXPECT_NE(said.find("afplay: " + (temporary / c.tones[0]).string() + ": not a regular file"),
            std::string::npos)
            << said;
        // Every IO proc the mode started must be gone by the time the probe returns, even though
        // no tone played.
        EXPECT_EQ(machine->ioProcCount(), 0u) << "nothing of the mode is left running";
        for (const std::string& tone : c.tones)
            fs::remove_all(temporary / tone);
    }
}
