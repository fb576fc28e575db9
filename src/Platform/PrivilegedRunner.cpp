/*
 * Returns the process's privileged runner, creating a SimulatedPrivilegedRunner on first use when
 * none is installed; installPrivilegedRunner swaps in another.
 */
#include "Platform/PrivilegedRunner.h"

#include "Platform/ServiceSlot.h"
#include "Platform/Sim/SimulatedPrivilegedRunner.h"

namespace {
ServiceSlot<PrivilegedRunner> privilegedRunnerSlot;
}

PrivilegedRunner& privilegedRunner()
{
    return privilegedRunnerSlot.getOrInstall([] { return std::make_shared<SimulatedPrivilegedRunner>(); });
}

void installPrivilegedRunner(std::shared_ptr<PrivilegedRunner> runner)
{
    privilegedRunnerSlot.install(std::move(runner));
}
