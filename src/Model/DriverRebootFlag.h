// Whether a freshly installed 16-channel loopback driver still waits for the machine to restart,
// kept in the user defaults so that it survives restarts of the program.
#pragma once

namespace DriverRebootFlag {

// False when nothing (or nothing that reads as a Boolean) is stored.
bool stored();
void store(bool needed);

}
