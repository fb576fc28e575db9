// A simulated machine for the mixer engine's tests: the default devices ("BlackHole 2ch" as the
// sink) and one application, "Tunes", playing a 440 Hz tone; and a probe that reads a device's
// input as another program would.
#pragma once

#include "Audio/EngineRecords.h"
#include "Platform/Sim/SimulatedMachine.h"
#include "SteppedMachine.h"

#include <mutex>
#include <string>
#include <vector>

namespace MixerTestRig {

constexpr const char* sinkUID = "BlackHole2ch_UID";
constexpr const char* speakersUID = "BuiltInSpeakerDevice";
constexpr const char* tunesKey = "/Applications/Tunes.app";
constexpr pid_t tunesPID = 501;
constexpr float toneAmplitude = 0.25f;

inline SimProfile profile()
{
    SimProfile p = *SimProfile::builtin("default");
    SimProcessSpec tunes = audiotest::appSpec("Tunes", SimSignalSpec::tone(440, toneAmplitude));
    tunes.pid = tunesPID;
    p.processes = { tunes };
    return p;
}

inline std::shared_ptr<SimulatedMachine> install(SimClockMode mode = SimClockMode::stepped)
{
    auto machine = std::make_shared<SimulatedMachine>(profile(), mode);
    SimulatedMachine::install(machine);
    return machine;
}

inline SourceSpec tunes(SimulatedMachine& machine)
{
    SourceSpec s;
    s.key = tunesKey;
    s.processObjectIDs = { machine.processObject(tunesPID) };
    return s;
}

inline SourceSpec hardwareInput(const std::string& uid)
{
    SourceSpec s;
    s.key = "input:" + uid;
    s.isInput = true;
    s.deviceUID = uid;
    return s;
}

// The key's left channel on the pair's left, its right channel on the right.
inline PairSpec stereoPair(const std::string& key)
{
    PairSpec p;
    p.id = Uuid::random();
    p.left = { { key, 0 } };
    p.right = { { key, 1 } };
    return p;
}

// Everything a device's input delivered since the probe started (or was cleared).
class DeviceProbe {
public:
    explicit DeviceProbe(ObjectID device)
        : device_(device)
    {
        hardware().createIOProc(
            device,
            [this](const AudioTimeStamp&, const AudioBufferList* in, AudioBufferList*) {
                if (!in || in->numberBuffers == 0 || !in->buffers[0].data)
                    return;
                const AudioBuffer& b = in->buffers[0];
                std::lock_guard lock(mutex_);
                channels_ = int(b.numberChannels);
                samples_.insert(samples_.end(), b.data, b.data + b.dataByteSize / 4);
            },
            &proc_);
        hardware().startDevice(device, proc_);
    }
    ~DeviceProbe()
    {
        hardware().stopDevice(device_, proc_);
        hardware().destroyIOProc(device_, proc_);
    }
    std::vector<float> channel(int c) const
    {
        std::lock_guard lock(mutex_);
        std::vector<float> out;
        for (size_t i = size_t(c); channels_ > 0 && i < samples_.size(); i += size_t(channels_))
            out.push_back(samples_[i]);
        return out;
    }
    float peak(int c, size_t fromFrame = 0) const
    {
        float p = 0;
        const auto values = channel(c);
        for (size_t f = fromFrame; f < values.size(); ++f)
            p = std::max(p, std::fabs(values[f]));
        return p;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        samples_.clear();
    }

private:
    ObjectID device_;
    IOProcID proc_ = 0;
    mutable std::mutex mutex_;
    int channels_ = 0;
    std::vector<float> samples_;
};

}
