#include "Platform/PrivilegedRunner.h"

#include "Platform/ServiceSlot.h"
#include "Platform/SimulatedPrivilegedRunner.h"

namespace {
ServiceSlot<PrivilegedRunner> slot;
}

PrivilegedRunner& privilegedRunner()
{
    return slot.getOrInstall([] { return std::make_shared<SimulatedPrivilegedRunner>(); });
}

void installPrivilegedRunner(std::shared_ptr<PrivilegedRunner> runner)
{
    slot.install(std::move(runner));
}
