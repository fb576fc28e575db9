/*
 * Runs the probe on a log at logPath and exits with its result.
 */
#include "App/ProbeRunner.h"

#include <cstdlib>

void runProbe(const std::string& logPath, Probe probe)
{
    LineLog log(logPath);
    std::exit(probe(log, sleepSeconds));
}
