/*
 * Checks the system output volume on the default output device. The setter clamps the requested
 * value into 0..1 and writes it to element 0; NaN is written as 1 and negative infinity as 0. A
 * device with only per-channel controls gets the value on channels 1 and 2, yet reports no
 * readable volume. A failed volume read is retried once. Failed writes and a missing default
 * output are reported as false or empty results.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Audio/AudioSystem.h"
#include "SteppedMachine.h"

using audiotest::installStepped;

TEST(AudioSystemVolume, SetterClampsAndReadsBack)
{
    auto machine = installStepped();
    EXPECT_EQ(AudioSystem::defaultOutputDevice(), machine->deviceID("BuiltInSpeakerDevice"));
    // The stepped machine starts the speakers at 0.5.
    EXPECT_EQ(AudioSystem::systemOutputVolume(), 0.5f);

    struct Case {
        float requested;
        float written;
    };
    // Each case is written through the setter and then read back twice: from the machine's element
    // 0 and through the getter. For example, 1.7 lands as 1.0 and -0.2 as 0.0.
    const Case cases[] = {
        { 0.25f, 0.25f },
        { 1.7f, 1.0f },
        { -0.2f, 0.0f },
        { std::nanf(""), 1.0f },
        { -INFINITY, 0.0f },
        { 0.0f, 0.0f },
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(AudioSystem::setSystemOutputVolume(c.requested)) << c.requested;
        EXPECT_EQ(machine->volume("BuiltInSpeakerDevice", Scope::output, 0), c.written) << c.requested;
        EXPECT_EQ(AudioSystem::systemOutputVolume(), c.written) << c.requested;
    }
}

TEST(AudioSystemVolume, PerChannelOnlyDeviceTakesBothChannels)
{
    auto machine = installStepped();
    ASSERT_TRUE(machine->setDefaultOutput("USBAudioInterface:0001"));
    EXPECT_TRUE(AudioSystem::setSystemOutputVolume(0.3f));
    EXPECT_EQ(machine->volume("USBAudioInterface:0001", Scope::output, 1), 0.3f);
    EXPECT_EQ(machine->volume("USBAudioInterface:0001", Scope::output, 2), 0.3f);
    // The channel writes succeeded, but with no master control there is nothing for the getter to
    // read.
    EXPECT_FALSE(AudioSystem::systemOutputVolume());
}

TEST(AudioSystemVolume, ReadIsRetriedOnceAndWriteFailuresAreReported)
{
    auto machine = installStepped();
    const ObjectID speakers = machine->deviceID("BuiltInSpeakerDevice");
    auto readFailures = [&](int count) {
        machine->injectFailure(
            { SimFailure::Operation::propertyRead, HwStatus::unspecified, fourCC("volm"), speakers, count });
    };
    // One failure is absorbed by the single retry, so the read still returns 0.5.
    readFailures(1);
    EXPECT_EQ(AudioSystem::systemOutputVolume(), 0.5f);
    // Two failures exhaust the retry. They are consumed by that call, which is why the very next
    // read succeeds.
    readFailures(2);
    EXPECT_FALSE(AudioSystem::systemOutputVolume());
    EXPECT_EQ(AudioSystem::systemOutputVolume(), 0.5f);

    // Master write refused, the channels have no control either.
    machine->injectFailure(
        { SimFailure::Operation::propertyWrite, HwStatus::unspecified, fourCC("volm"), speakers, 1 });
    // With the master write refused and no per-channel controls to fall back on, the setter
    // reports false and the stored value stays at 0.5.
    EXPECT_FALSE(AudioSystem::setSystemOutputVolume(0.9f));
    EXPECT_EQ(machine->volume("BuiltInSpeakerDevice", Scope::output, 0), 0.5f);

    // No default output at all.
    machine->injectFailure(
        { SimFailure::Operation::propertyRead, HwStatus::unspecified, fourCC("dOut"), 0, 2 });
    // Two failing reads of the default-output property; both the getter and the setter are
    // expected to fail.
    EXPECT_FALSE(AudioSystem::systemOutputVolume());
    EXPECT_FALSE(AudioSystem::setSystemOutputVolume(0.9f));
}
