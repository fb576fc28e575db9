#include "Platform/RunningApplications.h"

#include "Platform/ServiceSlot.h"

namespace {
ServiceSlot<RunningApplications> slot;
}

RunningApplications& runningApplications()
{
    if (!slot.get())
        ensurePlatformServices();
    return *slot.get();
}

void installRunningApplications(std::shared_ptr<RunningApplications> applications)
{
    slot.install(std::move(applications));
}
