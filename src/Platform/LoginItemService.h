// The platform's login items: whether this program starts when the user logs in.
#pragma once

#include <memory>
#include <optional>
#include <string>

enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

class LoginItemService {
public:
    virtual ~LoginItemService() = default;
    virtual LoginItemStatus status() = 0;
    // Each gives the failure's description, or nothing on success.
    virtual std::optional<std::string> registerApp() = 0;
    virtual std::optional<std::string> unregisterApp() = 0;
};

// The process's current service; without one installed, the XDG autostart entry of this program.
LoginItemService& loginItemService();
void installLoginItemService(std::shared_ptr<LoginItemService> service);
