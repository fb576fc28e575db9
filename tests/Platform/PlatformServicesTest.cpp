// The program needs no setup: the first use of a platform service installs the machine that
// TAVRINE_SIM names.
#include <gtest/gtest.h>

#include <unistd.h>

#include "Platform/Sim/SimTestSupport.h"

using namespace simtest;

TEST(PlatformServices, FirstUseInstallsTheDefaultMachineInRealTime)
{
    // Start from no machine, whatever ran before in this process, and leave none behind.
    const auto uninstall = [] {
        installHardware(nullptr);
        installRunningApplications(nullptr);
        installProcessLauncher(nullptr);
    };
    uninstall();
    const std::shared_ptr<void> afterwards(nullptr, [&](void*) { uninstall(); });
    unsetenv("TAVRINE_SIM");
    HardwareLayer& hw = hardware();
    auto machine = std::dynamic_pointer_cast<SimulatedMachine>(currentHardware());
    ASSERT_TRUE(machine);
    EXPECT_EQ(machine->mode(), SimClockMode::realTime);
    EXPECT_EQ(ids(hw, kSystemObject, "dev#").size(), 4u);
    EXPECT_EQ(&runningApplications(), static_cast<RunningApplications*>(machine.get()));
    EXPECT_EQ(&processLauncher(), static_cast<ProcessLauncher*>(machine.get()));
    auto self = runningApplications().application(getpid());
    ASSERT_TRUE(self);
    EXPECT_EQ(self->bundleIdentifier, runningApplications().mainBundleIdentifier());
}

TEST(PlatformServices, InstallingReplacesEveryService)
{
    auto machine = stepped("fixtures");
    SimulatedMachine::install(machine);
    EXPECT_EQ(&hardware(), static_cast<HardwareLayer*>(machine.get()));
    EXPECT_EQ(&runningApplications(), static_cast<RunningApplications*>(machine.get()));
    EXPECT_NE(machine->deviceID("Monster-Mic-UID"), 0u);
    installHardware(nullptr);
    installRunningApplications(nullptr);
    installProcessLauncher(nullptr);
}
