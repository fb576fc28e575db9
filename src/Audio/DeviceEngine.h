// The mixer engine: taps every application and the whole system with its own process tap, captures
// hardware inputs, mixes each pair with per-source gains and a device volume into a loopback sink
// inside a private aggregate, and republishes the sink under the virtual device's name.
#pragma once

#include "Audio/AudioDeviceInfo.h"
#include "Audio/AudioEngineProtocol.h"
#include "Audio/MixLink.h"
#include "Audio/MixerCallback.h"
#include "Audio/RecordedFile.h"
#include "Audio/WavWriter.h"
#include "Platform/HardwareLayer.h"
#include "Platform/Uuid.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class InputCapture;
class MonitorUnit;
class Recorder;

class DeviceEngine : public AudioEngineProtocol {
public:
    DeviceEngine();
    ~DeviceEngine() override;
    DeviceEngine(const DeviceEngine&) = delete;
    DeviceEngine& operator=(const DeviceEngine&) = delete;

    bool isRunning() const override { return mixerAggID != 0; }
    std::string aggregateUID() const override { return aggregateUID_; }
    StartResult start(const std::string& deviceName, const std::string& sourceKeySeed,
        const std::string& clockDeviceUID, const std::string& sinkUID, const std::vector<PairSpec>& pairs,
        const std::vector<SourceSpec>& sources, bool muteSources,
        const std::map<std::string, double>& gains) override;
    void stop() override;
    void setSourceGain(const std::string& key, double gain) override;
    void setDeviceVolume(double volume) override;
    void syncMonitors(const std::vector<MonitorSpec>& specs, const LogSink& log) override;
    std::map<Uuid, std::vector<float>> monitorLevels() override;
    DeliveryLevels deliveryLevels() override;

    // A gain or device volume as the mixer plays it: within [0, maxGain]; a value that is not a
    // number counts as the top.
    static constexpr float maxGain = 1.5f;
    static float clampGain(double value);

    // Feeds pair 0 of the mix to a new recording; passes the recorder's error on (and then holds
    // no recorder).
    void startRecording(const std::filesystem::path& url, double sampleRate,
        WavWriter::Existing existing = WavWriter::Existing::replace);
    // Ends the feed; the finished file, or none without a recording.
    std::optional<RecordedFile> stopRecording();
    bool hasRecorder() const { return recorder_ != nullptr; }
    // Why the running recording's file stopped growing (Recorder::failure); 0 when it did not.
    int recordingFailure() const;

    ObjectID mixerAggID = 0;
    ObjectID publicAggID = 0;
    std::vector<ObjectID> tapIDs;

    // Read-only views for diagnostics and tests.
    const std::vector<std::string>& sourceKeysInOrder() const { return sourceKeysInOrder_; }
    const std::vector<int>& tapStreams() const { return tapStreams_; }
    const std::vector<std::shared_ptr<InputCapture>>& inputUnits() const { return inputUnits_; }
    const std::vector<std::vector<MixLink>>& leftPlans() const { return leftPlans_; }
    const std::vector<std::vector<MixLink>>& rightPlans() const { return rightPlans_; }
    float targetGain(int slot) const;
    float deviceVolume() const { return shared_.deviceVolume.load(std::memory_order_relaxed); }
    bool hasGains() const { return hasGains_; }

private:
    void cleanupTaps();
    void startCaptures(const std::vector<SourceSpec>& sources);
    std::vector<Uuid> makeTaps(
        const std::vector<SourceSpec>& sources, const std::string& deviceName, bool muteSources);
    void createMixer(const AudioDeviceInfo& sink, const std::string& seed, const std::vector<Uuid>& tapUUIDs);
    MixerSetup planMix(const std::vector<SourceSpec>& sources, const std::vector<PairSpec>& pairs);
    int publish(const std::string& deviceName, const std::string& seed, const std::string& sinkUID);
    ObjectID makeTap(const SourceSpec& source, const std::string& deviceName, bool muteSources, Uuid& uuid);
    std::vector<int> readTapStreams(ObjectID sinkID, size_t sourceCount) const;
    void registerCallback(
        MixerSetup setup, const std::array<float, MixerLimits::gainSlots>& currentGains, OSStatus& ioStatus);
    void sweepStaleDevices(const std::string& deviceName);
    void publishSnapshot();
    void dropMonitor(const Uuid& id);
    std::optional<RecordedFile> stopRecorder();

    std::string aggregateUID_;
    std::string publicUID_; // the public device this engine runs now, "" when none
    std::string mixerUID_;
    std::map<Uuid, std::shared_ptr<MonitorUnit>> monitors_;
    std::map<std::string, std::shared_ptr<InputCapture>> inputCaptures_;
    std::vector<std::shared_ptr<InputCapture>> inputUnits_;
    std::unique_ptr<Recorder> recorder_;
    std::vector<std::string> sourceKeysInOrder_;
    std::vector<int> tapStreams_;
    std::vector<std::vector<MixLink>> leftPlans_, rightPlans_;
    std::optional<IOProcID> mixerProcID_;
    bool hasGains_ = false;
    MixerShared shared_;
    std::unique_ptr<MixerCallback> callback_; // alive while the mixer callback may run
};
