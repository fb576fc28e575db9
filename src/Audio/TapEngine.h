// The engine of tap mode: one process tap per channel pair, gathered into a public aggregate
// named as the virtual device with the clock device as its only sub-device. Other programs record
// pair k from the aggregate's input channels 2k and 2k+1 (with a clock device without inputs).
// It mixes nothing itself; its callback only measures levels.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Audio/AudioEngineProtocol.h"
#include "Audio/LevelStore.h"
#include "Audio/TapMonitor.h"
#include "Platform/HardwareLayer.h"
#include "Platform/Uuid.h"

class TapEngine : public AudioEngineProtocol {
public:
    struct PairTap {
        Uuid id; // the channel pair
        Uuid tapUUID;
        bool operator==(const PairTap&) const = default;
    };

    TapEngine();
    ~TapEngine() override;
    TapEngine(const TapEngine&) = delete;
    TapEngine& operator=(const TapEngine&) = delete;

    bool isRunning() const override { return aggregateID_ != kUnknownObject; }
    std::string aggregateUID() const override { return aggregateUID_; }
    StartResult start(const std::string& deviceName, const std::string& sourceKeySeed,
        const std::string& clockDeviceUID, const std::string& sinkUID, const std::vector<PairSpec>& pairs,
        const std::vector<SourceSpec>& sources, bool muteSources,
        const std::map<std::string, double>& gains) override;
    void stop() override;
    // Tap mode applies no gains: each tap mixes its own processes.
    void setSourceGain(const std::string&, double) override { }
    void setDeviceVolume(double) override { }
    void syncMonitors(const std::vector<MonitorSpec>& monitors, const LogSink& log) override;
    std::map<Uuid, std::vector<float>> monitorLevels() override;
    DeliveryLevels deliveryLevels() override;

    std::optional<Uuid> tapUUID(const Uuid& pairID) const;
    Uuid pairID(const MonitorSpec& spec) const;
    void cleanupTaps();

    ObjectID aggregateID() const { return aggregateID_; }
    const std::vector<ObjectID>& tapIDs() const { return tapIDs_; }
    const std::vector<PairTap>& pairTaps() const { return pairTaps_; }
    const std::map<Uuid, std::unique_ptr<TapMonitor>>& monitors() const { return monitors_; }

    // The virtual device's pair ids in order; the store sets it right before every start.
    std::vector<Uuid> pairIDsInOrder;

private:
    ObjectID aggregateID_ = kUnknownObject;
    std::string aggregateUID_;
    std::vector<ObjectID> tapIDs_;
    std::map<Uuid, std::unique_ptr<TapMonitor>> monitors_;
    std::optional<IOProcID> ioProcID_;
    std::vector<PairTap> pairTaps_;
    // Shared with the metering callback, which may hold it until its destruction returned.
    std::shared_ptr<LevelStore> level_;
};
