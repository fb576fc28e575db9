// The self-test of the mixer road and two experiments built on it. On the command line each runs
// on the main thread without a run loop, waits by sleeping and ends the process; the runs
// themselves wait through the ProbeWait they are given and return the exit status.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Audio/AudioDeviceInfo.h"
#include "Diagnostics/LineLog.h"
#include "Diagnostics/ProbeWait.h"

namespace SelfTest {

// Ten checks from a played test tone to a virtual device carrying it; prints one line per check,
// writes the JSON report named by "--report" and exits with 0 when all passed, else 2.
[[noreturn]] void runAndExit();
int run(const std::filesystem::path& reportPath, const ProbeWait& wait);
// A mixer engine on the whole-system source with one monitor on the given output device.
[[noreturn]] void runMonitorTest(const std::string& deviceUID, const std::string& logPath);
int monitorProbe(const std::string& deviceUID, LineLog& log, const ProbeWait& wait);
// Four seconds of delivered levels of a mixer engine on the whole-system source.
[[noreturn]] void runGlobalTest(const std::string& logPath);
int globalProbe(LineLog& log, const ProbeWait& wait);

// A stereo 16-bit sine at 0.35 of full scale; true when the file was written.
bool writeTone(const std::filesystem::path& to, double seconds, double sampleRate, double frequency);

// The argument after the first "--report"; the default path when there is none.
std::string reportPath(const std::vector<std::string>& arguments);
// The first virtual device with inputs and outputs.
std::optional<AudioDeviceInfo> findLoopbackSink();

}
