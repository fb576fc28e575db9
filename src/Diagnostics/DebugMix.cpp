/*
 * Checks whether a loopback sink and two process taps can share one private aggregate device, and
 * how that aggregate lays out its input streams. It finds a virtual loopback sink, starts two tone
 * players and taps each player's process. It builds the aggregate from the sink and both tap
 * UUIDs. Next it logs each input stream's channel count and the aggregate's total. For 1.2 s a
 * device callback keeps a running first-channel peak per input buffer in atomics; the main thread
 * reads them only after the callback has been stopped and destroyed.
 */
#include "Diagnostics/DebugMix.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>

#include "Audio/AudioSystem.h"
#include "Audio/CA.h"
#include "Diagnostics/ProbeRunner.h"
#include "Diagnostics/ProbeText.h"
#include "Diagnostics/TonePlayer.h"
#include "Platform/Uuid.h"

namespace {

// A sink is a device with both input and output channels and the virtual transport code.
bool isLoopbackSink(const AudioDeviceInfo& d)
{
    return d.inputChannels >= 1 && d.outputChannels >= 1 && d.transport == fourCC("virt");
}

// Two passes: first any qualifying sink except passedOverSinkUID, then any qualifying sink at all,
// so that device is used only when it is the only one.
std::optional<AudioDeviceInfo> findSink()
{
    const auto devices = AudioSystem::devices();
    for (const auto& d : devices)
        if (isLoopbackSink(d) && d.uid != DebugMix::passedOverSinkUID)
            return d;
    for (const auto& d : devices)
        if (isLoopbackSink(d))
            return d;
    return std::nullopt;
}

// On failure *tap is reset to kUnknownObject and no description is returned.
std::optional<TapDescription> createTap(ObjectID process, const std::string& name, ObjectID* tap)
{
    const TapDescription description = AudioSystem::processTapDescription({ process }, name, false);
    *tap = kUnknownObject;
    if (hardware().createProcessTap(description, tap) != HwStatus::ok || *tap == kUnknownObject)
        return std::nullopt;
    return description;
}

// Channels of each input stream, from the streams' virtual formats (0 when unreadable).
std::vector<int> inputStreamChannels(ObjectID aggregate)
{
    std::vector<int> counts;
    // Lists the aggregate's input-scope streams; an unreadable list yields no entries.
    for (ObjectID stream : CA::readObjectList(aggregate, { fourCC("stm#"), Scope::input, 0 })) {
        const auto format = CA::streamFormat(stream);
        counts.push_back(format ? int(format->channelsPerFrame) : 0);
    }
    return counts;
}

}

namespace DebugMix {

int probe(LineLog& log, const ProbeWait& wait)
{
    const auto sink = findSink();
    if (!sink) {
        log.add("no loopback sink");
        return 2;
    }
    log.add("sink=" + sink->name + " (" + sink->uid + ") in=" + std::to_string(sink->inputChannels)
        + " out=" + std::to_string(sink->outputChannels));

    const auto toneA = TonePlayer::writeTone("mix-a.wav", 4, 440);
    const auto toneB = TonePlayer::writeTone("mix-b.wav", 4, 880);
    const TonePlayer playerA = TonePlayer::play("0.6", toneA);
    // Each wait lets the player start, so its process object exists when looked up below.
    wait(0.8);
    const TonePlayer playerB = TonePlayer::play("0.6", toneB);
    wait(0.8);

    const auto processA = AudioSystem::processObject(playerA.pid());
    const auto processB = AudioSystem::processObject(playerB.pid());
    if (!processA || !processB) {
        log.add("no process objects");
        return 2;
    }

    ObjectID tapA = kUnknownObject;
    ObjectID tapB = kUnknownObject;
    const auto descriptionA = createTap(*processA, "mix-a", &tapA);
    if (!descriptionA) {
        log.add("tap failed");
        return 2;
    }
    const auto descriptionB = createTap(*processB, "mix-b", &tapB);
    if (!descriptionB) {
        log.add("tap failed");
        return 2;
    }

    ObjectID aggregate = kUnknownObject;
    // A private aggregate of the sink and both taps, all with drift compensation.
    const OSStatus created = hardware().createAggregateDevice(
        AudioSystem::monitorAggregateDescription("MixTest", "MixTest-" + AudioSystem::rand6(), sink->uid,
            { *Uuid::parse(descriptionA->uuid), *Uuid::parse(descriptionB->uuid) }),
        &aggregate);
    if (created != HwStatus::ok) {
        log.add("aggregate create failed " + std::to_string(created));
        return 2;
    }

    // total is the sum of the per-stream channel counts; the logged total is read separately from
    // the device, so a mismatch between the two shows up in the log.
    const std::vector<int> counts = inputStreamChannels(aggregate);
    std::vector<std::string> countTexts;
    int total = 0;
    for (int count : counts) {
        countTexts.push_back(std::to_string(count));
        total += count;
    }
    log.add("input streams=[" + ProbeText::join(countTexts, ", ")
        + "] total=" + std::to_string(CA::channelCount(aggregate, Scope::input)));

    // Entry i: the largest first-channel sample of input buffer i; written by the callback only.
    const size_t peakCount = size_t(std::max(total, 8));
    // At least 8 slots, e.g. a total of 4 still gives 8 entries; slots with no matching buffer
    // stay 0 and print as 0.000.
    auto peaks = std::make_unique<std::atomic<float>[]>(peakCount);
    for (size_t i = 0; i < peakCount; ++i)
        peaks[i].store(0, std::memory_order_relaxed);
    IOProcID proc = 0;
    const OSStatus registered = hardware().createIOProc(
        aggregate,
        [&peaks, peakCount](const AudioTimeStamp&, const AudioBufferList* input, AudioBufferList*) {
            // A callback without input buffers leaves every peak unchanged.
            if (!input)
                return;
            // Buffers beyond peakCount are ignored, so the index never leaves the array.
            for (uint32_t i = 0; i < input->numberBuffers && i < peakCount; ++i) {
                const AudioBuffer& buffer = input->buffers[i];
                // Fewer than 4 bytes cannot hold one 32-bit sample.
                if (!buffer.data || buffer.dataByteSize < 4)
                    continue;
                // A buffer that reports 0 channels is read as mono.
                const uint32_t stride = std::max<uint32_t>(buffer.numberChannels, 1);
                // Frames come from the byte size, e.g. 2048 bytes with 2 channels give 2048 / 4 /
                // 2 = 256 frames; only channel 0 of each frame is sampled.
                const uint32_t frames = buffer.dataByteSize / 4 / stride;
                // The plain load and store do not lose updates, because the callback is the only
                // writer.
                float peak = peaks[i].load(std::memory_order_relaxed);
                for (uint32_t f = 0; f < frames; ++f)
                    peak = std::max(peak, std::fabs(buffer.data[f * stride]));
                peaks[i].store(peak, std::memory_order_relaxed);
            }
        },
        &proc);
    // When registration fails, nothing is measured and no peaks are logged, but cleanup below
    // still runs.
    if (registered == HwStatus::ok && proc != 0) {
        hardware().startDevice(aggregate, proc);
        wait(1.2);
        hardware().stopDevice(aggregate, proc);
        hardware().destroyIOProc(aggregate, proc);
        std::vector<std::string> peakTexts;
        // The callback is destroyed by now, so these loads see its final values.
        for (size_t i = 0; i < peakCount; ++i)
            peakTexts.push_back(ProbeText::format("%.3f", double(peaks[i].load(std::memory_order_relaxed))));
        log.add("per-buffer peaks=" + ProbeText::join(peakTexts, ", "));
    }

    // The aggregate goes first, then the taps it included, then the players being tapped.
    hardware().destroyAggregateDevice(aggregate);
    hardware().destroyProcessTap(tapA);
    hardware().destroyProcessTap(tapB);
    playerA.terminateIfRunning();
    playerB.terminateIfRunning();
    log.add("done");
    return 0;
}

void run(const std::string& logPath)
{
    runProbe(logPath, probe);
}

}
