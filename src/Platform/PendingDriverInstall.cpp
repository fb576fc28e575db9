/*
 * Records the driver as pending only when the current hardware is a SimulatedMachine; on any other
 * hardware the call does nothing.
 */
#include "Platform/PendingDriverInstall.h"

#include "Platform/Sim/SimulatedMachine.h"

namespace PendingDriverInstall {

void record(const std::string& driverName)
{
    if (auto machine = std::dynamic_pointer_cast<SimulatedMachine>(currentHardware()))
        machine->addPendingDriverInstall(driverName);
}

}
