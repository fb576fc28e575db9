// A driver installation handed over to the user (a script they run in Terminal). On the simulated
// machine there is no user to finish it, so it is recorded as pending and takes effect when the
// machine restarts (MachineRestart::request).
#pragma once

#include <string>

namespace PendingDriverInstall {

void record(const std::string& driverName);

}
