// An engine that touches no hardware: it records what the store asked and reports scripted levels.
#pragma once

#include "Audio/AudioEngineProtocol.h"
#include "Model/RouterStore.h"

#include <memory>
#include <system_error>
#include <vector>

// The factory and every engine it makes share one log, so a test sees one record across engine
// replacements; the counters add up, while clock, sink, pairs and sources hold only the latest
// start that succeeded.
struct FakeEngineLog {
    int made = 0;
    int starts = 0;
    int stops = 0;
    DeliveryLevels delivery;
    std::map<Uuid, std::vector<float>> monitors;
    std::vector<std::vector<MonitorSpec>> syncedMonitors;
    std::vector<RouterStore::EngineKind> kinds;
    OSStatus ioStatus = 0;
    int startErrno = 0; // when set, a start throws the system error
    std::string clock, sink;
    std::vector<PairSpec> pairs;
    std::vector<SourceSpec> sources;
};

class FakeEngine : public AudioEngineProtocol {
public:
    explicit FakeEngine(std::shared_ptr<FakeEngineLog> log)
        : log_(std::move(log))
    {
    }
    bool isRunning() const override { return running_; }
    std::string aggregateUID() const override { return "Quilder-FAKE"; }
    // The attempt is counted before the scripted failure, so starts includes starts that threw;
    // after a throw, running_ and the recorded start values stay as they were.
    StartResult start(const std::string&, const std::string&, const std::string& clock,
        const std::string& sink, const std::vector<PairSpec>& pairs, const std::vector<SourceSpec>& sources,
        bool, const std::map<std::string, double>&) override
    {
        ++log_->starts;
        if (log_->startErrno)
            throw std::system_error(log_->startErrno, std::generic_category(), "start");
        running_ = true;
        log_->clock = clock;
        log_->sink = sink;
        log_->pairs = pairs;
        log_->sources = sources;
        // The third field is two channels per pair, so three pairs give 6; the first field is the
        // fixed 77 and the last is the scripted ioStatus.
        return StartResult { 77, 0, int(pairs.size() * 2), log_->ioStatus };
    }
    void stop() override
    {
        ++log_->stops;
        running_ = false;
    }
    void setSourceGain(const std::string&, double) override { }
    void setDeviceVolume(double) override { }
    void syncMonitors(const std::vector<MonitorSpec>& monitors, const LogSink&) override
    {
        log_->syncedMonitors.push_back(monitors);
    }
    // These are the levels the test put in the log, not levels derived from the synced monitors.
    std::map<Uuid, std::vector<float>> monitorLevels() override { return log_->monitors; }
    DeliveryLevels deliveryLevels() override { return log_->delivery; }

private:
    std::shared_ptr<FakeEngineLog> log_;
    bool running_ = false;
};

// Each call of the factory bumps made, records the kind, and returns an engine writing to the same
// log.
inline RouterStore::EngineFactory fakeEngines(std::shared_ptr<FakeEngineLog> log)
{
    return [log](RouterStore::EngineKind kind) {
        ++log->made;
        log->kinds.push_back(kind);
        return std::make_unique<FakeEngine>(log);
    };
}
