// One mixer monitor: the mixer cycle copies the monitored pair into the unit's ring, and the unit's
// own device callback plays the newest frames of that ring on an output device.
#pragma once

#include "Audio/LevelStore.h"
#include "Audio/SampleRing.h"
#include "Platform/HardwareLayer.h"
#include "Platform/Uuid.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

class MonitorUnit {
public:
    static constexpr int capacityFrames = 4096;

    MonitorUnit(Uuid id, std::string deviceUID, float volume);
    // Stops a callback that is still registered: its block points into this unit.
    ~MonitorUnit();
    MonitorUnit(const MonitorUnit&) = delete;
    MonitorUnit& operator=(const MonitorUnit&) = delete;

    void start(); // throws CAError
    // Stops the device with the callback, destroys it, clears the ids and resets the level store.
    void stop();

    // Values the unit's callback reads every frame; a change is heard from the next frame.
    void setLive(float volume, int leftSource, int rightSource);

    // Mixer cycle: writes n frames of the monitored pair into the ring.
    void feed(const float* left, const float* right, int n);

    // One cycle of the unit's own device callback.
    void render(AudioBufferList* output);

    const Uuid id;
    const std::string deviceUID;
    LevelStore level;
    std::optional<IOProcID> ioProcID;
    ObjectID deviceID = 0;
    float volume;
    int leftSource = 0;
    int rightSource = 1;
    std::atomic<int> pairIndex { 0 }; // read by the mixer cycle
    SampleRing ring;

private:
    std::atomic<float> liveVolume_;
    std::atomic<int> liveLeft_ { 0 };
    std::atomic<int> liveRight_ { 1 };
    std::vector<float> scratch_; // written by the mixer cycle only
    std::vector<float> readBuf_; // read by the unit's callback only
    std::vector<float> peaks_; // [left, right] of the last cycle
};
