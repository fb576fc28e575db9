#include "Platform/MachineRestart.h"

#include "Platform/Sim/SimulatedMachine.h"

namespace MachineRestart {

void request()
{
    // The host is never restarted; the simulated machine's restart installs the drivers the user
    // installed outside the program.
    if (auto machine = std::dynamic_pointer_cast<SimulatedMachine>(currentHardware()))
        machine->completePendingDriverInstalls();
}

}
