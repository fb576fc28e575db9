// Checks that a mixer monitor keeps playing across an engine restart, the way a re-applied device
// restarts its engine: five level readings, restart, five more.
#pragma once

#include <string>

#include "Diagnostics/LineLog.h"
#include "Diagnostics/ProbeWait.h"

namespace DebugReconnect {

[[noreturn]] void run(const std::string& deviceUID, const std::string& logPath);
// The run itself; gives the exit status (2: no loopback sink).
int probe(const std::string& deviceUID, LineLog& log, const ProbeWait& wait);
}
