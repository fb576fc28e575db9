// Command-line listings of what the hardware layer sees, and a hand-operated volume setter.
// Each prints plain lines to standard output and ends the process.
#pragma once

#include <ostream>
#include <string>

namespace DebugList {

// One tab-separated line per device: id, channels, transport, name, UID.
[[noreturn]] void listDevicesAndExit();
// The audio processes with their activation policy and playing state.
[[noreturn]] void runAndExit();
// Volume and mute of every device, output scope then input scope.
[[noreturn]] void volumesAndExit();
// Writes the volume to elements 0, 1 and 2 of the scope ("in": input, anything else: output).
[[noreturn]] void setVolumeAndExit(const std::string& uid, float value, const std::string& scopeName);

// The same, written to a stream; each gives the exit status.
int listDevices(std::ostream& out);
int listApps(std::ostream& out);
int listVolumes(std::ostream& out);
int setVolume(std::ostream& out, const std::string& uid, float value, const std::string& scopeName);

}
