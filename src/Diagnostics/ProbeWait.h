// How a probe waits. The command line sleeps; a test on a stepped machine advances the machine's
// clock by the same time instead.
#pragma once

#include <functional>

using ProbeWait = std::function<void(double seconds)>;

void sleepSeconds(double seconds);
