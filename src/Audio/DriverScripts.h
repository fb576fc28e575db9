// The texts the driver installation hands to the shell, to the administrator-rights script runner
// and to Terminal. Every inserted path is quoted for each layer it passes, so that no path can
// change what a script does; callers refuse paths with control characters before. Plain paths are
// inserted as they are.
#pragma once

#include <string>

namespace DriverScripts {

// "/Library/Audio/Plug-Ins/HAL/"
extern const std::string pluginFolder;

// The bash script that replaces `target` by a copy of `source` and restarts the audio service.
std::string copyScript(const std::string& source, const std::string& target);
// "/bin/bash" and the script as one shell word.
std::string bashCommand(const std::string& scriptPath);
// Homebrew's command (one shell word) installing the 2-channel driver.
std::string brewCommand(const std::string& brewPath);
// The AppleScript that runs a shell command with administrator rights.
std::string withAdministratorPrivileges(const std::string& shellCommand);
// The script the user runs in Terminal.
std::string terminalScript(const std::string& driverName, const std::string& source);

}
