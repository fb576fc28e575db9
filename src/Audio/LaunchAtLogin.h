// Whether the program starts when the user logs in, through the platform's login items.
#pragma once

#include <optional>
#include <string>

namespace LaunchAtLogin {

// Brings the login item to the wanted state. Nothing when nothing had to be done or the change
// succeeded, else the platform's description of the failure.
std::optional<std::string> set(bool on);

// Whether the platform lists the program as an enabled login item.
bool isEnabled();

}
