// "--mixtest": can two process taps and a loopback sink share one private aggregate device, and
// how does that aggregate lay out its input streams? Plays two tones, taps each player, builds the
// aggregate by hand, records each input buffer's peak for a moment and writes a line log.
#pragma once

#include <string>

#include "Diagnostics/LineLog.h"
#include "Diagnostics/ProbeWait.h"

namespace DebugMix {

// A loopback device of another vendor, used only when no other loopback sink exists.
inline constexpr const char* passedOverSinkUID = "VirtualCableLoopback_UID";

[[noreturn]] void run(const std::string& logPath);
// The run itself; gives the exit status (2: a precondition is missing).
int probe(LineLog& log, const ProbeWait& wait);

}
