/*
 * Runs AudioSystem's aggregate and tap calls against a stepped simulated machine that each test
 * installs first. It checks the devices they create, the process and whole-system tap
 * descriptions, the CAError thrown when creation fails, the sweep of leftover aggregates by UID
 * prefix, and which processes a whole-system tap leaves out. Failures are injected into the
 * installed machine per operation, property and object, and they decide which path each call
 * takes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "Audio/AudioSystem.h"
#include "Audio/CA.h"
#include "Audio/CAError.h"
#include "Audio/Log.h"
#include "SteppedMachine.h"
#include "TestEnvironment.h"

using audiotest::installStepped;

namespace {

// Creates the tap on the installed hardware and returns its object ID, which stays 0 if the call
// set none. A bad status records a non-fatal failure, and callers assert that the ID is nonzero.
ObjectID makeTap(const TapDescription& description)
{
    ObjectID tap = 0;
    EXPECT_EQ(hardware().createProcessTap(description, &tap), HwStatus::ok);
    return tap;
}

}

TEST(AudioSystemAggregates, TapAggregateCarriesClockInputsThenOneStereoStreamPerTap)
{
    auto machine = installStepped();
    const auto tunes = AudioSystem::processTapDescription(
        { machine->processObject(501) }, AudioSystem::tapName("会议", "/Applications/Tunes.app"), false);
    const auto everything
        = AudioSystem::wholeSystemTapDescription({}, AudioSystem::tapName("会议", "ABCD"), true);
    // Both taps must exist on the hardware before createAggregate refers to them by UUID.
    ASSERT_NE(makeTap(tunes), 0u);
    ASSERT_NE(makeTap(everything), 0u);

    const std::string uid = AudioSystem::publicAggregateUID("seed");
    const ObjectID id = AudioSystem::createAggregate(
        "会议", uid, "USBAudioInterface:0001", { *Uuid::parse(tunes.uuid), *Uuid::parse(everything.uuid) });
    const auto info = AudioSystem::deviceInfo(id);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->uid, uid);
    EXPECT_EQ(info->name, "会议");
    EXPECT_EQ(info->transportLabel(), "聚合");
    // Two input channels from the USB clock device, then one stereo stream for each of the two
    // taps: 2 + 2 + 2 = 6.
    EXPECT_EQ(info->inputChannels, 2 + 2 + 2);
    EXPECT_EQ(info->outputChannels, 2);
    EXPECT_TRUE(machine->isVisibleToOtherProcesses(uid));

    // A monitor with no taps has no inputs. Its two outputs come from the built-in speakers it is
    // built on, and unlike the public aggregate above, other processes cannot see it.
    const ObjectID monitor = AudioSystem::createMonitorAggregate(AudioSystem::monitorAggregateName,
        AudioSystem::monitorAggregateUID(Uuid::random()), "BuiltInSpeakerDevice", {});
    EXPECT_EQ(CA::channelCount(monitor, Scope::input), 0);
    EXPECT_EQ(CA::channelCount(monitor, Scope::output), 2);
    EXPECT_FALSE(machine->isVisibleToOtherProcesses(AudioSystem::deviceInfo(monitor)->uid));
}

TEST(AudioSystemAggregates, TapDescriptions)
{
    auto machine = installStepped();
    // The process tap keeps the processes it was given and is not exclusive, while the
    // whole-system tap is exclusive over its list. muteBehavior is 1 for the tap made with true
    // and 0 for the one made with false.
    const auto a
        = AudioSystem::processTapDescription({ 7, 9 }, "Tavrine · X · /Applications/Tunes.app", true);
    const auto b = AudioSystem::wholeSystemTapDescription({ 83 }, "Tavrine · X · __system_global__", false);
    EXPECT_EQ(a.processes, (std::vector<ObjectID> { 7, 9 }));
    EXPECT_FALSE(a.exclusive);
    EXPECT_EQ(a.muteBehavior, 1);
    EXPECT_FALSE(a.isPrivate);
    EXPECT_EQ(a.name, "Tavrine · X · /Applications/Tunes.app");
    EXPECT_EQ(b.processes, (std::vector<ObjectID> { 83 }));
    EXPECT_TRUE(b.exclusive);
    EXPECT_EQ(b.muteBehavior, 0);
    ASSERT_TRUE(Uuid::parse(a.uuid));
    // Parsing and reprinting gives back the same text, so the UUID is already upper case. Each
    // call draws a new UUID.
    EXPECT_EQ(Uuid::parse(a.uuid)->string(), a.uuid); // upper-case text
    EXPECT_NE(a.uuid, b.uuid);
}

TEST(AudioSystemAggregates, FailedCreationThrowsWithItsStep)
{
    auto machine = installStepped();
    struct Case {
        const char* step;
        std::function<ObjectID()> create;
    };
    // Before each case one createAggregate failure is injected. Each creation must then throw a
    // CAError carrying the injected status and its own step text, which tells the three creation
    // paths apart.
    const Case cases[] = {
        { "创建聚合设备",
            [] { return AudioSystem::createAggregate("A", "Quilder-a", "BuiltInSpeakerDevice", {}); } },
        { "创建公开聚合设备",
            [] { return AudioSystem::createPassthroughAggregate("B", "Quilder-b", "BlackHole2ch_UID"); } },
        { "创建监听聚合设备",
            [] {
                return AudioSystem::createMonitorAggregate("C", "Quilder-Mon-c", "BuiltInSpeakerDevice", {});
            } },
    };
    for (const auto& c : cases) {
        machine->injectFailure(
            { SimFailure::Operation::createAggregate, HwStatus::illegalOperation, 0, 0, 1 });
        try {
            c.create();
            ADD_FAILURE() << c.step << " did not throw";
        } catch (const CAError& e) {
            EXPECT_EQ(e, CAError::status(HwStatus::illegalOperation, c.step));
            EXPECT_EQ(e.description(), std::string(c.step) + " 失败（OSStatus 1852797029 nope）");
        }
    }
    // Nothing was left behind.
    EXPECT_EQ(AudioSystem::devices().size(), 4u);

    // The layer refuses an unknown main device with its own status.
    try {
        AudioSystem::createAggregate("A", "Quilder-x", "no-such-device", {});
        ADD_FAILURE() << "unknown clock device accepted";
    } catch (const CAError& e) {
        // No failure is injected here; the status comes from the simulated layer itself, so only
        // the code is checked, not the step text.
        EXPECT_EQ(e.code(), HwStatus::badDevice);
    }
}

TEST(AudioSystemAggregates, SweepDestroysPrefixedDevicesThatStillHaveChannels)
{
    SimProfile profile = *SimProfile::builtin("default");
    // The dock gets two outputs so that an aggregate can be built on it before it is unplugged.
    profile.devices.push_back(audiotest::deviceSpec("dock", "Dock Speakers", {}, { 2 }, fourCC("usb ")));
    auto machine = installStepped(profile);
    const ObjectID first
        = AudioSystem::createPassthroughAggregate("Meeting", "Quilder-AAAA-111111", "BlackHole2ch_UID");
    const ObjectID second
        = AudioSystem::createAggregate("Stream", "Quilder-BBBB-222222", "USBAudioInterface:0001", {});
    const ObjectID orphan = AudioSystem::createAggregate("Gone", "Quilder-CCCC-333333", "dock", {});
    const ObjectID other
        = AudioSystem::createAggregate("Other", "Tavrine-DDDD", "USBAudioInterface:0001", {});
    // Unplugging the dock leaves its aggregate in place but, as the checks below show, without
    // channels.
    ASSERT_TRUE(machine->unplugDevice("dock"));
    ASSERT_TRUE(AudioSystem::deviceInfo(orphan));

    // Only devices whose UID starts with the exact prefix and that still have channels are
    // destroyed. The returned UIDs follow the device list, which is in name order: Meeting before
    // Stream.
    const auto swept = AudioSystem::sweepOrphanAggregates(AudioSystem::publicPrefix);
    // In device-list (name) order.
    EXPECT_EQ(swept, (std::vector<std::string> { "Quilder-AAAA-111111", "Quilder-BBBB-222222" }));
    EXPECT_FALSE(AudioSystem::deviceInfo(first));
    EXPECT_FALSE(AudioSystem::deviceInfo(second));
    EXPECT_TRUE(AudioSystem::deviceInfo(orphan)); // lost its channels: not seen
    EXPECT_TRUE(AudioSystem::deviceInfo(other));
    EXPECT_TRUE(AudioSystem::sweepOrphanAggregates("quilder-").empty()); // case-sensitive
}

TEST(AudioSystemAggregates, WholeSystemExclusionsKeepSelfOnlyForExactlyOne)
{
    auto machine = installStepped();
    const ObjectID own = machine->ownProcessObject();
    const std::string ownList = "[" + std::to_string(own) + "]";
    struct Case {
        const char* value; // nullptr: unset
        std::vector<ObjectID> excluded;
        std::string logged;
    };
    // Only the exact value "1" turns self-exclusion off. Unset, "0", "true", empty, and "1" with a
    // leading space all keep the program's own process object in the list.
    const Case cases[] = {
        { nullptr, { own }, ownList },
        { "1", {}, "[]" },
        { "0", { own }, ownList },
        { "true", { own }, ownList },
        { "", { own }, ownList },
        { " 1", { own }, ownList },
    };
    for (const auto& c : cases) {
        ScopedEnv env("QUILDER_NO_SELF_EXCLUDE", c.value);
        const std::string context = c.value ? c.value : "(unset)";
        EXPECT_EQ(AudioSystem::wholeSystemExclusions(), c.excluded) << context;
        // Each call logs its list as the log's last line, so the tail must be exactly that line
        // with the list in brackets.
        const std::string log = logText();
        const std::string line = "] global tap excluded=" + c.logged + "\n";
        ASSERT_GE(log.size(), line.size());
        EXPECT_EQ(log.substr(log.size() - line.size()), line) << context;
    }

    // Without a process object of its own the program excludes nothing.
    machine->injectFailure(
        { SimFailure::Operation::propertyRead, HwStatus::unspecified, fourCC("ppid"), own, 1 });
    // With one read of the own process object failing, the list comes back empty instead of
    // throwing.
    EXPECT_TRUE(AudioSystem::wholeSystemExclusions().empty());
}
