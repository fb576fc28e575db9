/*
 * Keeps one output device playing a live copy of the mixer's monitored pair. The mixer thread
 * calls feed, which interleaves the left and right input into scratch_ and appends it to a ring of
 * 24000 stereo frames. The device callback registered by start calls render, which copies the
 * newest frames of that ring without consuming them. render then applies the volume and side
 * choice last given to setLive, writes the result interleaved or folded to mono, and pushes
 * per-side peaks into the level store. The destructor calls stop while a callback id is still
 * held, because the callback captures this.
 */
#include "Audio/MonitorUnit.h"

#include "Audio/AudioSystem.h"
#include "Audio/CA.h"
#include "Audio/CAError.h"
#include "Audio/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Must stay at least capacityFrames, because render reads up to that many of the newest frames in
// one call.
constexpr int ringFrames = 24000;

// A negative source mutes that side, 0 takes the ring's left sample and any other value its right;
// source 1 with volume 0.5 and frame {0.2, 0.8} gives 0.4.
float sideSample(const float* frame, int source, float volume)
{
    if (source < 0)
        return 0.0f;
    return volume * (source != 0 ? frame[1] : frame[0]);
}
}

MonitorUnit::MonitorUnit(Uuid id, std::string deviceUID, float volume)
    : id(id)
    , deviceUID(std::move(deviceUID))
    , volume(volume)
    , ring(2, ringFrames)
    , liveVolume_(volume)
    , scratch_(size_t(2) * capacityFrames, 0.0f)
    , readBuf_(size_t(2) * capacityFrames, 0.0f)
    , peaks_(2, 0.0f)
{
}

MonitorUnit::~MonitorUnit()
{
    if (ioProcID)
        stop();
}

void MonitorUnit::start()
{
    // The program's own devices would play the mix back into a device's own path.
    const auto device = AudioSystem::foreignDevice(deviceUID);
    // A missing device throws before deviceID or ioProcID change.
    if (!device)
        throw CAError::noValue("监听设备不存在");
    deviceID = device->id;

    const CA::StartedIOProc started = CA::startIOProc(deviceID,
        [this](const AudioTimeStamp&, const AudioBufferList*, AudioBufferList* out) { render(out); });
    // started.created picks the message: false means the callback could not be created, true that
    // it was created but the device did not start.
    if (!started.proc)
        throw CAError::status(started.status, started.created ? "启动监听设备" : "创建监听 IOProc");
    // Set only after success, so the destructor calls stop only for a registered callback.
    ioProcID = started.proc;

    // Some output devices report not running right after the first start; one more start wakes them.
    uint32_t running = 0;
    uint32_t size = sizeof(running);
    const PropertyAddress isRunning { fourCC("goin"), Scope::global, 0 };
    // When the property query fails, no second start is attempted.
    if (hardware().getPropertyData(deviceID, isRunning, &size, &running) == HwStatus::ok && running == 0) {
        hardware().startDevice(deviceID, *ioProcID);
        Log::write("monitor device was idle → restarted " + deviceUID);
    }
}

void MonitorUnit::stop()
{
    // Clears deviceID and the level store, so the meters show no peaks from the stopped run.
    CA::stopIOProc(deviceID, ioProcID);
    deviceID = 0;
    level.reset();
}

void MonitorUnit::setLive(float volume, int leftSource, int rightSource)
{
    // The three relaxed stores are not seen as one unit, so a single rendered frame may combine a
    // new volume with old sources.
    liveVolume_.store(volume, std::memory_order_relaxed);
    liveLeft_.store(leftSource, std::memory_order_relaxed);
    liveRight_.store(rightSource, std::memory_order_relaxed);
}

void MonitorUnit::feed(const float* left, const float* right, int n)
{
    // scratch_ holds capacityFrames stereo frames, so n = 5000 writes only the first 4096.
    n = std::min(n, capacityFrames);
    for (int f = 0; f < n; ++f) {
        scratch_[2 * f] = left[f];
        scratch_[2 * f + 1] = right[f];
    }
    ring.write(scratch_.data(), n);
}

void MonitorUnit::render(AudioBufferList* output)
{
    if (!output || output->numberBuffers == 0)
        return;
    AudioBuffer& buf = output->buffers[0];
    if (!buf.data)
        return;
    // A buffer reporting zero channels is treated as mono.
    const int ch = int(std::max<uint32_t>(buf.numberChannels, 1));
    // Treats each sample as a 4-byte float.
    const int samples = int(buf.dataByteSize / 4);
    if (samples < ch)
        return;
    const int frames = samples / ch;
    // A cycle longer than readBuf_ can hold returns without writing anything.
    if (frames > capacityFrames)
        return;
    float* out = buf.data;
    // Zeroed first, so channels past the first two stay silent.
    std::memset(out, 0, size_t(frames) * size_t(ch) * sizeof(float));
    // Until the ring has seen this many frames, read fills readBuf_ with zeros and the cycle plays
    // silence.
    ring.read(readBuf_.data(), frames);

    float leftPeak = 0.0f;
    float rightPeak = 0.0f;
    for (int f = 0; f < frames; ++f) {
        // Loaded on every frame, so a setLive call is heard from the next frame.
        const float vol = liveVolume_.load(std::memory_order_relaxed);
        const int l = liveLeft_.load(std::memory_order_relaxed);
        const int r = liveRight_.load(std::memory_order_relaxed);
        const float* frame = readBuf_.data() + 2 * f;
        const float left = sideSample(frame, l, vol);
        const float right = sideSample(frame, r, vol);
        if (ch >= 2) {
            out[size_t(f) * ch] = left;
            out[size_t(f) * ch + 1] = right;
        } else {
            // A mono device gets the average of both sides: left 0.4 and right 0.2 give 0.3.
            out[f] = (left + right) * 0.5f;
        }
        leftPeak = std::max(leftPeak, std::fabs(left));
        rightPeak = std::max(rightPeak, std::fabs(right));
    }
    // peaks_ is allocated once in the constructor, so the callback never allocates.
    peaks_[0] = leftPeak;
    peaks_[1] = rightPeak;
    level.push(peaks_, peaks_, frames);
}
