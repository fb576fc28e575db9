// Starting and stopping an IOProc: a failed create or start leaves no IOProc behind, and the
// status of the failing call comes back with the step it came from.
#include "Audio/CA.h"
#include "SteppedMachine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

TEST(IOProcStart, FailuresLeaveNothingBehind)
{
    // One row per outcome: which simulated operation fails, if any, with what status, and whether
    // the IOProc counts as created, which it does when only the later start is refused.
    struct Case {
        const char* name;
        std::optional<SimFailure::Operation> failing;
        OSStatus status;
        bool created;
    };
    const Case cases[] = {
        { "both calls work", std::nullopt, HwStatus::ok, true },
        { "create fails", SimFailure::Operation::createIOProc, HwStatus::unspecified, false },
        { "start fails", SimFailure::Operation::startDevice, HwStatus::illegalOperation, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh stepped machine for each case, so a failure injected in one case cannot reach
        // the next.
        auto machine = audiotest::installStepped();
        const ObjectID speakers = machine->deviceID("BuiltInSpeakerDevice");
        if (c.failing)
            machine->injectFailure({ *c.failing, c.status });
        std::atomic<int> cycles = 0;
        const CA::StartedIOProc started = CA::startIOProc(
            speakers, [&](const AudioTimeStamp&, const AudioBufferList*, AudioBufferList*) { ++cycles; });
        EXPECT_EQ(started.status, c.status);
        EXPECT_EQ(started.created, c.created);
        EXPECT_EQ(started.proc.has_value(), !c.failing);
        // Even when start fails after a successful create, no IOProc stays registered and no proc
        // is handed back.
        EXPECT_EQ(machine->ioProcCount(), c.failing ? 0u : 1u);
        machine->step(2);
        // Two steps give a running device the chance to call the block; cycles stays zero whenever
        // either call failed.
        EXPECT_EQ(cycles > 0, !c.failing);

        std::optional<IOProcID> proc = started.proc;
        // stopIOProc clears the optional it is given; with an empty one, as in the failing cases,
        // the machine must still end with no IOProc and a stopped device.
        CA::stopIOProc(speakers, proc);
        EXPECT_FALSE(proc);
        EXPECT_EQ(machine->ioProcCount(), 0u);
        EXPECT_FALSE(machine->isDeviceRunning("BuiltInSpeakerDevice"));
        // Uninstalls this machine before the next case installs its own.
        installHardware(nullptr);
    }
}
