/*
 * Checks that AudioSystem::processes lists the stepped simulated machine's processes with a name,
 * bundle ID, playing state and object ID, and that AudioSystem::processObject maps a pid to the
 * same object the machine reports. It also checks which processes are dropped: those whose pid
 * read fails or comes back as zero. The second test uses the PidZero layer to get a zero pid.
 * PidZero wraps the installed hardware and returns pid 0 for one chosen process object. Every
 * other read passes through to the wrapped layer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

#include "Audio/AudioSystem.h"
#include "ForwardingLayer.h"
#include "SteppedMachine.h"

using audiotest::installStepped;

namespace {

// Linear search by pid. It returns a pointer into the caller's vector, so the result is valid only
// while that list lives. A null result is how the tests express that a process was left out.
const AudioProcessInfo* byPID(const std::vector<AudioProcessInfo>& list, int32_t pid)
{
    for (const auto& p : list)
        if (p.pid == pid)
            return &p;
    return nullptr;
}

// Reports pid 0 for one process object.
class PidZero : public ForwardingLayer {
public:
    PidZero(std::shared_ptr<HardwareLayer> inner, ObjectID object)
        : ForwardingLayer(std::move(inner))
        , object_(object)
    {
    }
    OSStatus getPropertyData(ObjectID o, const PropertyAddress& a, uint32_t* ioSize, void* data) override
    {
        // Only the "ppid" read of the one chosen object is answered here, and only when the
        // caller's buffer holds an int32. A shorter buffer, or any other object or selector, goes
        // to the wrapped layer unchanged.
        if (o == object_ && a.selector == fourCC("ppid") && *ioSize >= sizeof(int32_t)) {
            const int32_t zero = 0;
            std::memcpy(data, &zero, sizeof zero);
            *ioSize = sizeof zero;
            return HwStatus::ok;
        }
        return ForwardingLayer::getPropertyData(o, a, ioSize, data);
    }

private:
    ObjectID object_;
};

}

TEST(AudioSystemProcesses, NamesBundlesAndPlayingState)
{
    auto machine = installStepped();
    SimProcessSpec bundleOnly;
    bundleOnly.pid = 777;
    bundleOnly.bundleID = "org.example.agent";
    bundleOnly.application = false;
    machine->addProcess(bundleOnly);

    const auto list = AudioSystem::processes();
    struct Case {
        int32_t pid;
        const char* name;
        const char* bundleID;
        bool isRunning;
    };
    // The expected names follow three patterns. A process with no application name is named by its
    // bundle ID, as with 777. One with neither is named "PID n", as with 412. The test's own
    // process is expected under the name shown here.
    const Case cases[] = {
        { 501, "Tunes", "org.example.Tunes", true },
        { 503, "Notepad", "org.example.Notepad", false },
        { 412, "PID 412", "", false }, // background process: no bundle, no application
        { 777, "org.example.agent", "org.example.agent", false },
        { int32_t(getpid()), "Tavrine", SimulatedMachine::ownBundleID, false },
    };
    for (const auto& c : cases) {
        const auto* p = byPID(list, c.pid);
        ASSERT_TRUE(p) << c.pid;
        EXPECT_EQ(p->name, c.name);
        EXPECT_EQ(p->bundleID, c.bundleID);
        EXPECT_EQ(p->isRunning, c.isRunning) << c.pid;
        EXPECT_EQ(p->objectID, machine->processObject(c.pid));
    }
    // No listed process may carry a zero or negative pid.
    for (const auto& p : list)
        EXPECT_GT(p.pid, 0);

    EXPECT_EQ(AudioSystem::processObject(int32_t(getpid())), machine->ownProcessObject());
    EXPECT_EQ(AudioSystem::processObject(502), machine->processObject(502));
    // A pid that matches no process yields an empty result, not an object ID.
    EXPECT_FALSE(AudioSystem::processObject(999999));

    // The playing flag is read fresh on each processes() call, so the change shows on the next
    // listing.
    machine->setProcessPlaying(503, true);
    EXPECT_TRUE(byPID(AudioSystem::processes(), 503)->isRunning);
}

TEST(AudioSystemProcesses, UnreadableOrZeroPidIsLeftOut)
{
    auto machine = installStepped();
    // Baseline count, so that each failure below can be checked as exactly one process fewer.
    const size_t all = AudioSystem::processes().size();

    // One failing read of process 501's "ppid" property drops that process from the next listing
    // only.
    machine->injectFailure({ SimFailure::Operation::propertyRead, HwStatus::unspecified, fourCC("ppid"),
        machine->processObject(501), 1 });
    auto list = AudioSystem::processes();
    EXPECT_EQ(list.size(), all - 1);
    EXPECT_FALSE(byPID(list, 501));

    // PidZero wraps the same machine, so every other process still reads normally.
    installHardware(std::make_shared<PidZero>(machine, machine->processObject(502)));
    list = AudioSystem::processes();
    EXPECT_EQ(list.size(), all - 1);
    EXPECT_FALSE(byPID(list, 502));
    // Pid 0 does not map to an object either.
    EXPECT_FALSE(AudioSystem::processObject(0));

    // A failed "playing" read counts as not playing.
    SimulatedMachine::install(machine);
    machine->injectFailure({ SimFailure::Operation::propertyRead, HwStatus::unspecified, fourCC("pir?"),
        machine->processObject(501), 1 });
    EXPECT_FALSE(byPID(AudioSystem::processes(), 501)->isRunning);

    // A failed read of the process list itself, on object 0, gives an empty list rather than an
    // error.
    machine->injectFailure(
        { SimFailure::Operation::propertyRead, HwStatus::unspecified, fourCC("prs#"), 0, 1 });
    EXPECT_TRUE(AudioSystem::processes().empty());
}
