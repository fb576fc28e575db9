// Wraps a real engine and records what the store asked of it, so a test can tell a live push from
// a restart while the audio still runs on the simulated machine.
#pragma once

#include "Audio/AudioEngineProtocol.h"
#include "Audio/DeviceEngine.h"
#include "Audio/TapEngine.h"
#include "Model/RouterStore.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

// One EngineCalls is shared by every engine that observedEngines builds. The counts and call logs
// therefore add up across both engine kinds. The start fields keep only the most recent start,
// while the other vectors append one entry per call.
struct EngineCalls {
    int starts = 0;
    int stops = 0;
    std::string deviceName, clock;
    bool muteSources = false;
    std::vector<PairSpec> pairs; // of the last start
    std::map<std::string, double> startGains; // of the last start
    std::vector<std::pair<std::string, double>> gains; // setSourceGain calls
    std::vector<double> volumes; // setDeviceVolume calls
    std::vector<std::vector<MonitorSpec>> monitors; // syncMonitors calls
};

class ObservedEngine : public AudioEngineProtocol {
public:
    ObservedEngine(std::unique_ptr<AudioEngineProtocol> inner, std::shared_ptr<EngineCalls> calls)
        : inner_(std::move(inner))
        , calls_(std::move(calls))
    {
    }
    // Queries are forwarded without being recorded.
    bool isRunning() const override { return inner_->isRunning(); }
    std::string aggregateUID() const override { return inner_->aggregateUID(); }
    StartResult start(const std::string& deviceName, const std::string& seed, const std::string& clock,
        const std::string& sink, const std::vector<PairSpec>& pairs, const std::vector<SourceSpec>& sources,
        bool muteSources, const std::map<std::string, double>& gains) override
    {
        // The call is recorded before it is forwarded, so it is counted even if the inner start
        // fails.
        ++calls_->starts;
        calls_->deviceName = deviceName;
        calls_->clock = clock;
        calls_->muteSources = muteSources;
        calls_->pairs = pairs;
        calls_->startGains = gains;
        return inner_->start(deviceName, seed, clock, sink, pairs, sources, muteSources, gains);
    }
    void stop() override
    {
        ++calls_->stops;
        inner_->stop();
    }
    void setSourceGain(const std::string& key, double gain) override
    {
        calls_->gains.emplace_back(key, gain);
        inner_->setSourceGain(key, gain);
    }
    void setDeviceVolume(double volume) override
    {
        calls_->volumes.push_back(volume);
        inner_->setDeviceVolume(volume);
    }
    void syncMonitors(const std::vector<MonitorSpec>& monitors, const LogSink& log) override
    {
        calls_->monitors.push_back(monitors);
        inner_->syncMonitors(monitors, log);
    }
    std::map<Uuid, std::vector<float>> monitorLevels() override { return inner_->monitorLevels(); }
    DeliveryLevels deliveryLevels() override { return inner_->deliveryLevels(); }

private:
    std::unique_ptr<AudioEngineProtocol> inner_;
    std::shared_ptr<EngineCalls> calls_;
};

// The store's real engines, each wrapped.
inline RouterStore::EngineFactory observedEngines(std::shared_ptr<EngineCalls> calls)
{
    // The lambda holds the shared EngineCalls by value, so each engine the store makes writes into
    // the same record the test reads.
    return [calls](RouterStore::EngineKind kind) -> std::unique_ptr<AudioEngineProtocol> {
        std::unique_ptr<AudioEngineProtocol> inner;
        // The mixer kind is backed by DeviceEngine and every other kind by TapEngine, so audio
        // runs as in the real store.
        if (kind == RouterStore::EngineKind::mixer)
            inner = std::make_unique<DeviceEngine>();
        else
            inner = std::make_unique<TapEngine>();
        return std::make_unique<ObservedEngine>(std::move(inner), calls);
    };
}
