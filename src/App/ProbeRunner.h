// Runs one command-line probe against its line log and ends the process with its exit status.
#pragma once

#include <string>

#include "App/LineLog.h"
#include "App/ProbeWait.h"

using Probe = int (*)(LineLog& log, const ProbeWait& wait);

[[noreturn]] void runProbe(const std::string& logPath, Probe probe);
