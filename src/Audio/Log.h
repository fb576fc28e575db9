// The program's diagnostics log: one time-stamped line per event, appended to "log.txt" in the
// application-support folder. Callable from any thread except real-time audio callbacks.
#pragma once

#include <filesystem>
#include <string>

namespace Log {

// Queues "[<UTC time>] <message>\n" and returns at once; the time is taken when the line is written.
// The message is written with its control characters escaped (LogFormat::escaped), so one call
// makes one line.
// Lines are written one at a time, whole, in call order. Never throws; every failure is dropped.
void write(const std::string& message);

// "log.txt" in the application-support folder of the current home; the folder is created (a failure
// is ignored).
std::filesystem::path url();

// Returns when every line queued before the call has been written (or dropped).
void flush();

}
