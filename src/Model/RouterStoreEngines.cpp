// The two engine kinds the store makes and what it needs of each beyond the engine interface.
#include "Model/RouterStore.h"

// Until both engines are part of the build, a store made without a factory makes no engine and
// reports every start as failed.
#if __has_include("Audio/DeviceEngine.h") && __has_include("Audio/TapEngine.h")
#define TAVRINE_HAS_ENGINES 1
#include "Audio/DeviceEngine.h"
#include "Audio/TapEngine.h"
#else
#define TAVRINE_HAS_ENGINES 0
class DeviceEngine;
#endif

bool RouterStore::hasDefaultEngines()
{
    return TAVRINE_HAS_ENGINES;
}

std::unique_ptr<AudioEngineProtocol> RouterStore::makeEngine(EngineKind kind)
{
    if (engineFactory_)
        return engineFactory_(kind);
#if TAVRINE_HAS_ENGINES
    if (kind == EngineKind::mixer)
        return std::make_unique<DeviceEngine>();
    return std::make_unique<TapEngine>();
#else
    return nullptr;
#endif
}

AudioEngineProtocol* RouterStore::engine(const Uuid& id) const
{
    auto it = engines_.find(id);
    return it == engines_.end() ? nullptr : it->second.get();
}

DeviceEngine* RouterStore::mixerEngine([[maybe_unused]] const Uuid& id) const
{
#if TAVRINE_HAS_ENGINES
    return dynamic_cast<DeviceEngine*>(engine(id));
#else
    return nullptr;
#endif
}

void RouterStore::endRecordingOf(const Uuid& id)
{
    // The engine's stop ends its recording; the store's flag must follow.
#if TAVRINE_HAS_ENGINES
    auto* mixer = mixerEngine(id);
    if (recording_ && mixer && mixer->hasRecorder()) {
        publish(recording_, false, &RouterStore::recordingChanged);
        publish(recordingStartedAt_, std::optional<Date>(), &RouterStore::recordingStartedAtChanged);
    }
#else
    (void)id;
#endif
}

void RouterStore::prepareStart(
    [[maybe_unused]] AudioEngineProtocol& engine, [[maybe_unused]] const VirtualDeviceConfig& cfg)
{
#if TAVRINE_HAS_ENGINES
    // The tap engine names its taps and orders its channels by the device's pairs.
    if (auto* tap = dynamic_cast<TapEngine*>(&engine)) {
        tap->pairIDsInOrder.clear();
        for (const auto& pair : cfg.pairs)
            tap->pairIDsInOrder.push_back(pair.id);
    }
#endif
}
