/*
 * Plays one pair's tap on an output device. start builds a monitor aggregate of the device and the
 * tap, aligns the output rate with the tap's, maps the channels and installs a callback; stop
 * removes both the callback and the aggregate. The callback reaches only the shared Live block, so
 * settings stored through the atomics take effect on its next cycle.
 */
#include "Audio/TapMonitor.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "Audio/AudioSystem.h"
#include "Audio/CA.h"
#include "Audio/CAError.h"
#include "Audio/LiveAggregates.h"

namespace {
constexpr int maxInputChannels = 8;
constexpr int outputChannels = 2;

double firstStreamRate(ObjectID device, FourCharCode scope)
{
    const auto stream = CA::firstStream(device, scope);
    // Returns 0 when there is no stream or no format; the rate checks treat 0 as unknown.
    if (!stream)
        return 0;
    const auto format = CA::streamFormat(*stream);
    return format ? format->sampleRate : 0;
}
}

TapMonitor::TapMonitor(Uuid id, std::string deviceUID, float volume)
    : id_(id)
    , deviceUID_(std::move(deviceUID))
    , live_(std::make_shared<Live>())
{
    live_->volume.store(volume, std::memory_order_relaxed);
}

// A monitor that goes away while running must not leave a callback behind that uses its state.
TapMonitor::~TapMonitor()
{
    stop();
}

void TapMonitor::start(const Uuid& tapUUID)
{
    // The program's own devices would play the mix back into a device's own path.
    const auto device = AudioSystem::foreignDevice(deviceUID_);
    // Fails when foreignDevice finds no device for the UID.
    if (!device)
        throw CAError::noValue("监听设备不存在");
    if (CA::channelCount(device->id, Scope::output) < 1)
        throw CAError::status(-1, "监听设备没有输出声道");
    tapUUID_ = tapUUID;

    const std::string uid = AudioSystem::monitorAggregateUID(id_);
    aggregateID_
        = AudioSystem::createMonitorAggregate(AudioSystem::monitorAggregateName, uid, device->uid, { tapUUID });
    // Every monitor's aggregate carries the same name, which a device of that name must not sweep.
    LiveAggregates::add(uid);

    // The tap runs at its own rate; the output side must follow it or the copy would drift.
    const double inRate = firstStreamRate(aggregateID_, Scope::input);
    double outRate = firstStreamRate(aggregateID_, Scope::output);
    // Example: tap at 48000 Hz, device at 44100 Hz: the aggregate's rate is set to 48000, given 50
    // ms to settle, then read again.
    if (std::fabs(outRate - inRate) > 0.5 && inRate > 0) {
        CA::write(aggregateID_, { fourCC("nsrt"), Scope::global, 0 }, inRate);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        outRate = firstStreamRate(aggregateID_, Scope::output);
    }
    // A rate still off by half a hertz or more after that removes the aggregate before throwing.
    if (std::fabs(outRate - inRate) >= 0.5) {
        destroyAggregate();
        throw CAError::status(-1, "监听设备采样率不一致");
    }

    // The device's own inputs come first in the aggregate; the tap's channels follow.
    const int deviceInputs = CA::channelCount(device->id, Scope::input);
    // The left and right source indices select entries of this map; the output map needs exactly
    // two entries, one per side.
    ChannelMap inputMap
        = buildChannelMap(streamChannelCounts(aggregateID_, Scope::input), deviceInputs, maxInputChannels);
    ChannelMap outputMap
        = buildChannelMap(streamChannelCounts(aggregateID_, Scope::output), 0, outputChannels);

    IOBlock block = [live = live_, inputMap = std::move(inputMap), outputMap = std::move(outputMap)](
                        const AudioTimeStamp&, const AudioBufferList* input, AudioBufferList* output) {
        render(*live, inputMap, outputMap, input, output);
    };
    const CA::StartedIOProc started = CA::startIOProc(aggregateID_, std::move(block));
    // The error text tells whether the proc was created but failed to start, or was never created.
    if (!started.proc) {
        destroyAggregate();
        throw CAError::status(started.status, started.created ? "启动监听设备" : "创建监听 IOProc");
    }
    ioProcID_ = started.proc;
}

void TapMonitor::stop()
{
    // Safe to repeat: 0 means there is no aggregate to remove.
    if (aggregateID_ != 0) {
        CA::stopIOProc(aggregateID_, ioProcID_);
        ioProcID_.reset();
        destroyAggregate();
    }
    live_->level.reset();
}

void TapMonitor::destroyAggregate()
{
    hardware().destroyAggregateDevice(aggregateID_);
    // The UID is rebuilt from id_, the same way start built it.
    LiveAggregates::remove(AudioSystem::monitorAggregateUID(id_));
    aggregateID_ = 0;
}

void TapMonitor::render(Live& live, const ChannelMap& inputMap, const ChannelMap& outputMap,
    const AudioBufferList* input, AudioBufferList* output)
{
    // Silencing the outputs first means every early return below plays silence.
    if (output) {
        for (uint32_t b = 0; b < output->numberBuffers; ++b) {
            AudioBuffer& buffer = output->buffers[b];
            if (buffer.data)
                std::memset(buffer.data, 0, buffer.dataByteSize);
        }
    }
    const float volume = live.volume.load(std::memory_order_relaxed);
    const int sources[2] = { live.leftSource.load(std::memory_order_relaxed),
        live.rightSource.load(std::memory_order_relaxed) };
    // A NaN or zero volume fails the check, as does having fewer than two mapped inputs.
    if (inputMap.size() < 2 || outputMap.size() != 2 || !(volume > 0))
        return;
    float peaks[2] = { 0, 0 };
    for (int side = 0; side < 2; ++side) {
        const int source = sources[side];
        // A source out of range leaves that side silent, with peak 0.
        if (source < 0 || size_t(source) >= inputMap.size())
            continue;
        peaks[side]
            = copyScaledChannel(input, inputMap[size_t(source)], output, outputMap[size_t(side)], volume);
    }
    // The per-side peaks are pushed as both levels and peaks, with a frame count of 0.
    live.level.push(peaks, peaks, 0);
}
