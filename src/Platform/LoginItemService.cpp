#include "Platform/LoginItemService.h"

#include "Platform/ServiceSlot.h"
#include "Platform/XdgAutostart.h"

namespace {
ServiceSlot<LoginItemService> slot;
}

LoginItemService& loginItemService()
{
    return slot.getOrInstall([] { return std::make_shared<XdgAutostart>(); });
}

void installLoginItemService(std::shared_ptr<LoginItemService> service)
{
    slot.install(std::move(service));
}
