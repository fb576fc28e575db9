/*
 * Returns the installed running-applications lookup; with none installed yet, it first calls
 * ensurePlatformServices and then reads the slot again, as processLauncher does.
 */
#include "Platform/RunningApplications.h"

#include "Platform/ServiceSlot.h"

namespace {
ServiceSlot<RunningApplications> runningApplicationsSlot;
}

RunningApplications& runningApplications()
{
    if (!runningApplicationsSlot.get())
        ensurePlatformServices();
    return *runningApplicationsSlot.get();
}

void installRunningApplications(std::shared_ptr<RunningApplications> applications)
{
    runningApplicationsSlot.install(std::move(applications));
}
