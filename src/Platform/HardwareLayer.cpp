/*
 * Keeps the current hardware layer in a ServiceSlot. When the slot is empty, hardware() calls
 * ensurePlatformServices and then reads the slot again.
 */
#include "Platform/HardwareLayer.h"

#include "Platform/ServiceSlot.h"

namespace {
ServiceSlot<HardwareLayer> hardwareSlot;
}

HardwareLayer& hardware()
{
    HardwareLayer* layer = hardwareSlot.get();
    if (!layer) {
        ensurePlatformServices();
        layer = hardwareSlot.get();
    }
    return *layer;
}

void installHardware(std::shared_ptr<HardwareLayer> layer)
{
    hardwareSlot.install(std::move(layer));
}

std::shared_ptr<HardwareLayer> currentHardware()
{
    return hardwareSlot.shared();
}
