#include "Platform/HardwareLayer.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
std::mutex installMutex;
std::shared_ptr<HardwareLayer> installed;
// Read without the lock on hot paths; the shared_ptr above keeps it alive.
std::atomic<HardwareLayer*> current { nullptr };
}

HardwareLayer& hardware()
{
    HardwareLayer* layer = current.load(std::memory_order_acquire);
    if (!layer) {
        std::fprintf(stderr, "tavrine: no hardware layer installed\n");
        std::abort();
    }
    return *layer;
}

void installHardware(std::shared_ptr<HardwareLayer> layer)
{
    std::lock_guard lock(installMutex);
    current.store(layer.get(), std::memory_order_release);
    installed = std::move(layer);
}

std::shared_ptr<HardwareLayer> currentHardware()
{
    std::lock_guard lock(installMutex);
    return installed;
}
