/*
 * Checks the gain probe in two ways. It is first run as a child process with the gain-test switch
 * on the fixtures profile, where only the shape of its nine log lines is checked. It is then run
 * in this process on a stepped machine, where a listener on the system's device list records every
 * output volume the probe's aggregate takes, from the aggregate's creation onward. After the probe
 * returns, that volume series is compared, and the test checks that no I/O proc, tap or running
 * speaker device remains.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Audio/AudioSystem.h"
#include "Audio/CA.h"
#include "Diagnostics/DebugGain.h"
#include "Diagnostics/LineLog.h"
#include "Diagnostics/ProbeRun.h"
#include "Platform/Sim/SimulatedMachine.h"

TEST(DebugGain, MeasuresTheTapAtEachAggregateVolume)
{
    // ProbeRun::run gives the exit status, the whole text and its split lines. The full text is
    // streamed on each failing assertion, so a wrong run shows its whole log.
    const ProbeRun run = ProbeRun::run("--gaintest", "fixtures");
    ASSERT_EQ(run.exitStatus, 0) << run.text;
    ASSERT_EQ(run.lines.size(), 9u) << run.text;
    EXPECT_EQ(run.lines[0].rfind("aggregate=", 0), 0u);
    EXPECT_NE(run.lines[0].find(" in=2 ch"), std::string::npos);
    // rfind from position 0 can only match at the start, so this is a prefix test and the peak
    // value itself is free.
    EXPECT_EQ(run.lines[1].rfind("vol=默认 peak=", 0), 0u);
    EXPECT_EQ(run.lines[2], "set out vol=0.5 -> 0");
    // The aggregate has no input volume: the write is refused and the probe goes on.
    EXPECT_EQ(run.lines[3].rfind("set in vol=0.5 -> ", 0), 0u);
    EXPECT_NE(run.lines[3], "set in vol=0.5 -> 0");
    EXPECT_EQ(run.lines[4].rfind("vol=0.5 peak=", 0), 0u);
    EXPECT_NE(run.lines[4].find("  (比值 "), std::string::npos);
    EXPECT_EQ(run.lines[5], "set out vol=0.1 -> 0");
    EXPECT_EQ(run.lines[7].rfind("vol=0.1 peak=", 0), 0u);
    EXPECT_EQ(run.lines[8], "done");
}

// On a stepped machine: every output volume the probe set on its aggregate is put back, and
// nothing of the probe is left running.
TEST(DebugGain, PutsBackTheVolumeItChangedAndStopsItsCallbacks)
{
    auto machine = installSteppedMachine("fixtures");
    // Runs each listener callback at once on the notifying thread, so volumes grows in the order
    // the changes happen.
    const Dispatcher now = [](std::function<void()> work) { work(); };
    const PropertyAddress volume { fourCC("volm"), Scope::output, 0 };

    // Follows the output volume of the aggregate the probe makes, from its creation on.
    std::vector<float> volumes;
    ListenerToken devicesToken = 0;
    ListenerToken volumeToken = 0;
    ObjectID aggregate = kUnknownObject;
    machine->addPropertyListener(
        kSystemObject, { fourCC("dev#") }, now,
        [&](ObjectID, const std::vector<PropertyAddress>&) {
            // Only the first aggregate is followed, so later device-list changes return here.
            if (aggregate != kUnknownObject)
                return;
            for (const auto& d : AudioSystem::devices())
                if (d.uid.rfind("GainTest-", 0) == 0)
                    aggregate = d.id;
            // A device-list change that adds no device with the GainTest- prefix leaves the
            // aggregate unknown until a later change does.
            if (aggregate == kUnknownObject)
                return;
            // The starting volume is read once here, which gives the series its first value. The
            // volume listener then appends each later change.
            volumes.push_back(*CA::read<float>(aggregate, volume));
            machine->addPropertyListener(
                aggregate, volume, now,
                [&](ObjectID, const std::vector<PropertyAddress>&) {
                    // Unlike the read above, a failed read here is skipped rather than
                    // dereferenced.
                    if (auto v = CA::read<float>(aggregate, volume))
                        volumes.push_back(*v);
                },
                &volumeToken);
        },
        &devicesToken);

    LineLog log(::testing::TempDir() + "/gain-stepped.log");
    // steppedWait lets the probe's waits advance the stepped machine's clock, so the run needs no
    // real time.
    EXPECT_EQ(DebugGain::probe(log, steppedWait(machine)), 0);
    EXPECT_EQ(log.lines().back(), "done");
    // Stops the device-list listener before the checks. It captures this test's locals by
    // reference.
    machine->removePropertyListener(kSystemObject, { fourCC("dev#") }, devicesToken);

    ASSERT_NE(aggregate, kUnknownObject);
    // The expected series is the start at 1.0, the probe's writes of 0.5 and 0.1, and then 1.0
    // again when it puts the volume back.
    EXPECT_EQ(volumes, (std::vector<float> { 1.0f, 0.5f, 0.1f, 1.0f }));
    EXPECT_EQ(machine->ioProcCount(), 0u);
    EXPECT_EQ(machine->tapCount(), 0u);
    EXPECT_FALSE(machine->isDeviceRunning("BuiltInSpeakerDevice"));
}
