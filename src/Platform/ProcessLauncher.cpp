#include "Platform/ProcessLauncher.h"

#include "Platform/ServiceSlot.h"

namespace {
ServiceSlot<ProcessLauncher> slot;
}

ProcessLauncher& processLauncher()
{
    if (!slot.get())
        ensurePlatformServices();
    return *slot.get();
}

void installProcessLauncher(std::shared_ptr<ProcessLauncher> launcher)
{
    slot.install(std::move(launcher));
}
