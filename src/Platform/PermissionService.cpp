/*
 * Returns the process's permission service, creating a SimulatedPermissions on first use when none
 * is installed; installPermissionService swaps in another.
 */
#include "Platform/PermissionService.h"

#include "Platform/ServiceSlot.h"
#include "Platform/Sim/SimulatedPermissions.h"

namespace {
ServiceSlot<PermissionService> permissionServiceSlot;
}

PermissionService& permissionService()
{
    return permissionServiceSlot.getOrInstall([] { return std::make_shared<SimulatedPermissions>(); });
}

void installPermissionService(std::shared_ptr<PermissionService> service)
{
    permissionServiceSlot.install(std::move(service));
}
