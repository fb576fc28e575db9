/*
 * Opens the log, runs the probe with real sleeps and exits with its status.
 */
#include "Diagnostics/ProbeRunner.h"

#include <cstdlib>

void runProbe(const std::string& logPath, const Probe& probe)
{
    LineLog log(logPath);
    std::exit(probe(log, sleepSeconds));
}
