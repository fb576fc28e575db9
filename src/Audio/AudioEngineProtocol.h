// What the store needs of an engine. Engines have identity and one owner; every operation is
// called on one thread at a time.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Audio/EngineRecords.h"
#include "Platform/Uuid.h"

class AudioEngineProtocol {
public:
    using LogSink = std::function<void(const std::string&)>;

    virtual ~AudioEngineProtocol() = default;

    // The engine holds its running aggregate.
    virtual bool isRunning() const = 0;
    // UID of the public aggregate of the last start that made one; "" before; kept by stop().
    virtual std::string aggregateUID() const = 0;
    // Begins with stop(); throws CAError (Audio/CAError.h) when a hardware object cannot be made.
    virtual StartResult start(const std::string& deviceName, const std::string& sourceKeySeed,
        const std::string& clockDeviceUID, const std::string& sinkUID, const std::vector<PairSpec>& pairs,
        const std::vector<SourceSpec>& sources, bool muteSources, const std::map<std::string, double>& gains)
        = 0;
    // Releases every hardware object and callback; safe to call at any time, repeatedly.
    virtual void stop() = 0;
    virtual void setSourceGain(const std::string& key, double gain) = 0;
    virtual void setDeviceVolume(double volume) = 0;
    // Makes the running monitors match the specs exactly; nothing while there is no aggregate.
    virtual void syncMonitors(const std::vector<MonitorSpec>& monitors, const LogSink& log) = 0;
    // Latest left and right peak of each running monitor, after its volume.
    virtual std::map<Uuid, std::vector<float>> monitorLevels() = 0;
    virtual DeliveryLevels deliveryLevels() = 0;
};
