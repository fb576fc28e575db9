/*
 * Returns the installed process launcher; there is no default here, so an empty slot first runs
 * ensurePlatformServices and the slot is read again afterwards.
 */
#include "Platform/ProcessLauncher.h"

#include "Platform/ServiceSlot.h"

namespace {
ServiceSlot<ProcessLauncher> processLauncherSlot;
}

ProcessLauncher& processLauncher()
{
    if (!processLauncherSlot.get())
        ensurePlatformServices();
    return *processLauncherSlot.get();
}

void installProcessLauncher(std::shared_ptr<ProcessLauncher> launcher)
{
    processLauncherSlot.install(std::move(launcher));
}
