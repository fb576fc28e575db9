// Checks that a mixer monitor keeps playing across an engine restart, the way a re-applied device
// restarts its engine: five level readings, restart, five more.
#pragma once

#include <string>

namespace DebugReconnect {

[[noreturn]] void run(const std::string& deviceUID, const std::string& logPath);

}
