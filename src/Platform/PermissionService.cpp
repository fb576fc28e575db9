#include "Platform/PermissionService.h"

#include "Platform/ServiceSlot.h"
#include "Platform/SimulatedPermissions.h"

namespace {
ServiceSlot<PermissionService> slot;
}

PermissionService& permissionService()
{
    return slot.getOrInstall([] { return std::make_shared<SimulatedPermissions>(); });
}

void installPermissionService(std::shared_ptr<PermissionService> service)
{
    slot.install(std::move(service));
}
