/*
 * Returns the process's login-item service, creating an XdgAutostart on first use when none is
 * installed; installLoginItemService swaps in another.
 */
#include "Platform/LoginItemService.h"

#include "Platform/ServiceSlot.h"
#include "Platform/XdgAutostart.h"

namespace {
ServiceSlot<LoginItemService> loginItemServiceSlot;
}

LoginItemService& loginItemService()
{
    return loginItemServiceSlot.getOrInstall([] { return std::make_shared<XdgAutostart>(); });
}

void installLoginItemService(std::shared_ptr<LoginItemService> service)
{
    loginItemServiceSlot.install(std::move(service));
}
