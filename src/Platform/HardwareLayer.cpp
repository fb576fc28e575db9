#include "Platform/HardwareLayer.h"

#include "Platform/ServiceSlot.h"

namespace {
ServiceSlot<HardwareLayer> slot;
}

HardwareLayer& hardware()
{
    HardwareLayer* layer = slot.get();
    if (!layer) {
        ensurePlatformServices();
        layer = slot.get();
    }
    return *layer;
}

void installHardware(std::shared_ptr<HardwareLayer> layer)
{
    slot.install(std::move(layer));
}

std::shared_ptr<HardwareLayer> currentHardware()
{
    return slot.shared();
}
