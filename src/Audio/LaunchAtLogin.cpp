#include "Audio/LaunchAtLogin.h"

#include "Platform/LoginItemService.h"

std::optional<std::string> LaunchAtLogin::set(bool on)
{
    auto& service = loginItemService();
    const bool enabled = service.status() == LoginItemStatus::enabled;
    if (on == enabled)
        return std::nullopt;
    // Anything but enabled (also waiting for approval) is registered again.
    return on ? service.registerApp() : service.unregisterApp();
}

bool LaunchAtLogin::isEnabled()
{
    return loginItemService().status() == LoginItemStatus::enabled;
}
