// The two engine kinds the store makes and what it needs of each beyond the engine interface.
#include "Model/RouterStore.h"

#include "Audio/DeviceEngine.h"
#include "Audio/TapEngine.h"

std::unique_ptr<AudioEngineProtocol> RouterStore::makeEngine(EngineKind kind)
{
    if (engineFactory_)
        return engineFactory_(kind);
    if (kind == EngineKind::mixer)
        return std::make_unique<DeviceEngine>();
    return std::make_unique<TapEngine>();
}

AudioEngineProtocol* RouterStore::engine(const Uuid& id) const
{
    auto it = engines_.find(id);
    return it == engines_.end() ? nullptr : it->second.get();
}

DeviceEngine* RouterStore::mixerEngine(const Uuid& id) const
{
    return dynamic_cast<DeviceEngine*>(engine(id));
}

void RouterStore::prepareStart(
    [[maybe_unused]] AudioEngineProtocol& engine, [[maybe_unused]] const VirtualDeviceConfig& cfg)
{
    // The tap engine names its taps and orders its channels by the device's pairs.
    if (auto* tap = dynamic_cast<TapEngine*>(&engine)) {
        tap->pairIDsInOrder.clear();
        for (const auto& pair : cfg.pairs)
            tap->pairIDsInOrder.push_back(pair.id);
    }
}
