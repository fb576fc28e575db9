// "--gaintest": does the volume of an aggregate that carries a whole-system tap change the level of
// the tapped signal? Measures the tap's peak at the default volume, then at 0.5 and 0.1, and puts
// back every volume it changed before it ends.
#pragma once

#include <string>

#include "Diagnostics/LineLog.h"
#include "Diagnostics/ProbeWait.h"

namespace DebugGain {

[[noreturn]] void run(const std::string& logPath);
// The run itself; gives the exit status (2: a precondition is missing).
int probe(LineLog& log, const ProbeWait& wait);

}
