// Restarting the whole machine, as asked for after a driver installation that needs it. The
// stand-in never restarts the host: on the simulated machine a restart is the moment the driver
// installations the user finished outside the program take effect.
#pragma once

namespace MachineRestart {

// Asks for an immediate restart; every failure is ignored.
void request();

}
