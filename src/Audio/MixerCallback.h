// The mixer's real-time cycle: mixes every pair from its links with smoothed per-source gains and the
// device volume, clips, writes the sink's output channels, meters, and feeds the recorder and monitors.
#pragma once

#include "Audio/LevelStore.h"
#include "Audio/MixLink.h"
#include "Platform/HardwareLayer.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class InputCapture;
class MonitorUnit;
class Recorder;

namespace MixerLimits {
constexpr int maxFrames = 4096;
constexpr int maxPairs = 4;
constexpr int gainSlots = 32;
constexpr int sourcePeakCount = 32;
constexpr int channelLevelCount = 16;
// One-pole ramp with a time constant of 384 frames: 1 - e^(-1/384) in single precision.
constexpr float smoothingStep = 0.0026007788f;
constexpr float masterFactor = 1.412f;
}

// What the engine's thread shares with the cycle for the engine's whole life.
struct MixerShared {
    MixerShared();

    std::array<std::atomic<float>, MixerLimits::gainSlots> targetGains;
    std::atomic<float> deviceVolume { 1.0f };
    std::atomic<bool> recActive { false };
    std::vector<float> recScratch; // pair 0 of the last cycle; allocated by the first start
    // The cycle touches the recorder only under recLock, so clearing the pointer under it guarantees
    // that no frame reaches a recorder whose stop has begun.
    std::mutex recLock;
    Recorder* recorder = nullptr;
    // The cycle feeds the snapshot's units only under monLock: a unit taken out of the snapshot can
    // no longer be reached once the lock has been released.
    std::mutex monLock;
    std::vector<std::shared_ptr<MonitorUnit>> monSnapshot;
    LevelStore level;
    LevelStore sourceLevel;
};

// What one engine start prepares for the cycle.
struct MixerSetup {
    std::vector<int> tapStreams; // input-buffer index of each tap, in tap order
    std::vector<int> tapRank; // per source position: rank of its tap, -1 for a hardware input
    std::vector<InputCapture*> inputUnits; // one capture per input slot (at least one)
    bool hasInputSlots = false;
    std::vector<std::vector<MixLink>> left, right; // one plan per pair
};

class MixerCallback {
public:
    // initialGains: the current gains the start computed (32 slots).
    MixerCallback(
        MixerShared& shared, MixerSetup setup, const std::array<float, MixerLimits::gainSlots>& initialGains);
    MixerCallback(const MixerCallback&) = delete;
    MixerCallback& operator=(const MixerCallback&) = delete;

    void operator()(const AudioBufferList* input, AudioBufferList* output);

    int pairCount() const { return pairs_; }

private:
    struct Link {
        bool input = false;
        int index = 0; // input slot, or source position (gain slot)
        int channel = 0;
        int stream = -1; // input-buffer index of the source's tap, -1 when it has none
    };
    // A link's sample source in the current cycle.
    struct Feed {
        const float* data = nullptr; // null: the link adds nothing this cycle
        int stride = 0;
    };

    void resolveFeeds(const AudioBufferList* input);
    bool gainsSettled(float target, float master) const;
    void mixRamping(int n, float target, float& master);
    void mixSettled(int n, float master, float* out, int ch);
    bool mixSide(int c, int n, float B, float* out, int ch);
    void writeOutput(int n, float* out, int ch);
    void recordPairZero(int n);
    float* pairSide(int p, int side) { return mix_.data() + size_t(2 * p + side) * MixerLimits::maxFrames; }
    void feedMonitors(int n);

    MixerShared& shared_;
    std::vector<int> tapStreams_;
    std::vector<InputCapture*> inputUnits_;
    bool hasInputSlots_ = false;
    int pairs_ = 0;
    std::vector<Link> links_; // pair 0 left, pair 0 right, pair 1 left, ...
    std::vector<int> sideBegin_; // links of pair p side s: [sideBegin_[2p+s], sideBegin_[2p+s+1])
    std::vector<int> usedSlots_; // gain slots below 32 that some tap link uses
    std::vector<Feed> feeds_;

    std::array<float, MixerLimits::gainSlots> current_ {};
    float master_ = 0;
    std::vector<float> inputScratch_;
    // The clipped mix, one block of maxFrames per pair side (pair 0 left, pair 0 right, ...).
    std::vector<float> mix_;
    // Per block: how many leading frames may be non-zero (0: the block is silent).
    std::array<int, 2 * MixerLimits::maxPairs> written_ {};
    std::vector<float> sourcePeaks_;
    std::vector<float> channelLevels_;
};
