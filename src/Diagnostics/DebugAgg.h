// "--aggtest": which aggregate-device layouts deliver the sound of a whole-system process tap?
// Plays a tone, makes a private and then a public whole-system tap, and for each builds five
// aggregate variants, measures what arrives at their inputs and writes a line log.
#pragma once

#include <string>

#include "Diagnostics/LineLog.h"
#include "Diagnostics/ProbeWait.h"

namespace DebugAgg {

// Fixed test devices the variants name.
inline constexpr const char* micUID = "Monster-Mic-UID";
inline constexpr const char* speakerUID = "BuiltInSpeakerDevice";
inline constexpr const char* usbInterfaceUID = "USBAudioInterface:0001";

[[noreturn]] void run(const std::string& logPath);
// The run itself; gives the exit status.
int probe(LineLog& log, const ProbeWait& wait);

}
