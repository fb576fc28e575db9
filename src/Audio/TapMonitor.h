// Listening to one channel pair of a tap-mode virtual device: a private "Tavrine Monitor"
// aggregate of the output device and the pair's process tap, whose callback copies the tap's two
// channels, scaled by the volume, to the device's first two output channels.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "Audio/ChannelMap.h"
#include "Audio/LevelStore.h"
#include "Platform/HardwareLayer.h"
#include "Platform/Uuid.h"

class TapMonitor {
public:
    TapMonitor(Uuid id, std::string deviceUID, float volume);
    ~TapMonitor();
    TapMonitor(const TapMonitor&) = delete;
    TapMonitor& operator=(const TapMonitor&) = delete;

    // Throws CAError; a failed start leaves nothing of its own behind.
    void start(const Uuid& tapUUID);
    void stop();

    const Uuid& id() const { return id_; }
    const std::string& deviceUID() const { return deviceUID_; }
    const std::optional<Uuid>& tapUUID() const { return tapUUID_; }
    ObjectID aggregateID() const { return aggregateID_; }
    const LevelStore& level() const { return live_->level; }

    // Read by the running callback from its next cycle on.
    float volume() const { return live_->volume.load(std::memory_order_relaxed); }
    int leftSource() const { return live_->leftSource.load(std::memory_order_relaxed); }
    int rightSource() const { return live_->rightSource.load(std::memory_order_relaxed); }
    void setVolume(float volume) { live_->volume.store(volume, std::memory_order_relaxed); }
    void setLeftSource(int source) { live_->leftSource.store(source, std::memory_order_relaxed); }
    void setRightSource(int source) { live_->rightSource.store(source, std::memory_order_relaxed); }

private:
    // Everything the callback touches; the callback holds it by shared pointer.
    struct Live {
        std::atomic<float> volume { 1 };
        std::atomic<int> leftSource { 0 };
        std::atomic<int> rightSource { 1 };
        LevelStore level;
    };

    static void render(Live& live, const ChannelMap& inputMap, const ChannelMap& outputMap,
        const AudioBufferList* input, AudioBufferList* output);
    void destroyAggregate();

    const Uuid id_;
    const std::string deviceUID_;
    std::shared_ptr<Live> live_;
    std::optional<Uuid> tapUUID_;
    ObjectID aggregateID_ = 0;
    std::optional<IOProcID> ioProcID_;
};
