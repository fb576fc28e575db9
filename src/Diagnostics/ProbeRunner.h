// Runs one command-line probe against its line log and ends the process with its exit status.
#pragma once

#include <functional>
#include <string>

#include "Diagnostics/LineLog.h"
#include "Diagnostics/ProbeWait.h"

// Gives the exit status.
using Probe = std::function<int(LineLog& log, const ProbeWait& wait)>;

[[noreturn]] void runProbe(const std::string& logPath, const Probe& probe);
