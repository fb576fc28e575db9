/*
 * Checks whether two process taps on one aggregate arrive as two separate stereo pairs. It starts
 * two tone players and taps each process. It then builds an aggregate on an output-only clock
 * device, and a callback feeds each input buffer to PairLevels, which keeps the highest
 * per-channel RMS seen in atomics. measure stops player B partway, takes a snapshot and logs PASS
 * only if all four channels exceeded 0.01. Each failure before the aggregate is built returns 2; a
 * CAError from building it is logged, and the run still ends with 0.
 */
#include "Diagnostics/DebugPair.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Audio/AudioSystem.h"
#include "Audio/CA.h"
#include "Audio/CAError.h"
#include "Diagnostics/ProbeRunner.h"
#include "Diagnostics/ProbeText.h"
#include "Diagnostics/TonePlayer.h"
#include "Platform/Uuid.h"

namespace DebugPair {

// Every slot starts at 0, so a channel that never arrives reads as silent.
PairLevels::PairLevels()
{
    for (auto& p : peaks_)
        p.store(0, std::memory_order_relaxed);
}

// For each channel of each buffer it computes one RMS over the buffer's interleaved frames, then
// raises the stored maximum if this RMS is higher.
void PairLevels::measure(const AudioBufferList* input)
{
    if (!input)
        return;
    for (uint32_t b = 0; b < input->numberBuffers; ++b) {
        const AudioBuffer& buffer = input->buffers[b];
        const uint32_t channels = buffer.numberChannels;
        if (!buffer.data || channels == 0)
            continue;
        const uint32_t samples = buffer.dataByteSize / 4;
        // A buffer smaller than one frame gives 0 frames, and its channels count as level 0.
        const uint32_t frames = samples >= channels ? samples / channels : 0;
        for (uint32_t c = 0; c < channels; ++c) {
            const size_t flat = size_t(b) * 2 + c;
            // Channels whose flat index reaches 4 are skipped, e.g. buffer 2 or channel 2 of
            // buffer 1.
            if (flat >= peaks_.size())
                break;
            float level = 0;
            if (frames > 0) {
                double sum = 0;
                for (uint32_t f = 0; f < frames; ++f) {
                    const double s = buffer.data[size_t(f) * channels + c];
                    sum += s * s;
                }
                // RMS in double, e.g. 4 frames of 0.5, 0.5, -0.5, -0.5 give sqrt(1.0 / 4) = 0.5.
                level = float(std::sqrt(sum / frames));
            }
            // A running maximum: levels only go up. The load and store do not race because measure
            // is only called from the device callback.
            if (level > peaks_[flat].load(std::memory_order_relaxed))
                peaks_[flat].store(level, std::memory_order_relaxed);
        }
    }
}

// Each slot is loaded on its own, so the four values may come from different callbacks.
std::array<float, 4> PairLevels::snapshot() const
{
    std::array<float, 4> copy;
    for (size_t i = 0; i < copy.size(); ++i)
        copy[i] = peaks_[i].load(std::memory_order_relaxed);
    return copy;
}

}

namespace {

struct TapResult {
    ObjectID id;
    Uuid uuid;
};

// A UUID that does not parse also counts as failure, since the aggregate is built from UUIDs; the
// log carries the described status.
std::optional<TapResult> makeTap(
    LineLog& log, const std::string& name, const std::vector<ObjectID>& processes)
{
    const TapDescription description = AudioSystem::processTapDescription(processes, name, false);
    ObjectID tap = kUnknownObject;
    const OSStatus status = hardware().createProcessTap(description, &tap);
    const auto uuid = Uuid::parse(description.uuid);
    if (status != HwStatus::ok || tap == kUnknownObject || !uuid) {
        log.add("tap " + name + " failed: " + CAError::status(status, "创建音频 Tap").description());
        return std::nullopt;
    }
    return TapResult { tap, *uuid };
}

// The first device with at least one output channel and no input channels clocks the aggregate.
std::optional<AudioDeviceInfo> clockDevice()
{
    for (const auto& d : AudioSystem::devices())
        if (d.outputChannels >= 1 && d.inputChannels == 0)
            return d;
    return std::nullopt;
}

// Measures the aggregate's four channels while player B stops halfway.
void measure(LineLog& log, const ProbeWait& wait, ObjectID aggregate, const TonePlayer& playerB)
{
    // levels lives on this stack and is captured by reference, so the callback is destroyed before
    // the function returns.
    DebugPair::PairLevels levels;
    IOProcID proc = 0;
    const OSStatus status = hardware().createIOProc(
        aggregate,
        [&levels](
            const AudioTimeStamp&, const AudioBufferList* input, AudioBufferList*) { levels.measure(input); },
        &proc);
    if (status != HwStatus::ok || proc == 0) {
        log.add("ioproc failed " + std::to_string(status));
        return;
    }
    hardware().startDevice(aggregate, proc);
    wait(1.2);
    // B stops 1.2 s in, and the snapshot is taken 0.8 s later. Since the slots hold maxima, B's
    // channels still carry the level they reached before it stopped.
    playerB.terminateIfRunning();
    wait(0.8);
    const std::array<float, 4> copy = levels.snapshot();
    wait(1.0);
    hardware().stopDevice(aggregate, proc);
    hardware().destroyIOProc(aggregate, proc);

    log.add(ProbeText::format("pair1 L/R = %.4f / %.4f", double(copy[0]), double(copy[1])));
    log.add(ProbeText::format("pair2 L/R = %.4f / %.4f", double(copy[2]), double(copy[3])));
    // PASS needs every one of the four channels above 0.01, e.g. 0.2 / 0.2 / 0.005 / 0.2 fails.
    const bool separate = std::all_of(copy.begin(), copy.end(), [](float v) { return v > 0.01f; });
    log.add(separate ? "RESULT=PASS（两对声道各自独立）" : "RESULT=FAIL");
}

}

namespace DebugPair {

int probe(LineLog& log, const ProbeWait& wait)
{
    const auto toneA = TonePlayer::writeTone("pair-a.wav", 4, 440);
    const auto toneB = TonePlayer::writeTone("pair-b.wav", 4, 880);

    // Each player gets 0.8 s to start before its process object is looked up.
    const TonePlayer playerA = TonePlayer::play("0.7", toneA);
    wait(0.8);
    const auto processA = AudioSystem::processObject(playerA.pid());
    if (!processA) {
        log.add("no process object for tone A");
        return 2;
    }
    const TonePlayer playerB = TonePlayer::play("0.7", toneB);
    wait(0.8);
    const auto processB = AudioSystem::processObject(playerB.pid());
    if (!processB) {
        log.add("no process object for tone B");
        return 2;
    }

    const auto tapA = makeTap(log, "pair-a", { *processA });
    if (!tapA)
        return 2;
    const auto tapB = makeTap(log, "pair-b", { *processB });
    if (!tapB)
        return 2;
    log.add("taps: A=" + std::to_string(tapA->id) + " B=" + std::to_string(tapB->id));

    const auto clock = clockDevice();
    if (!clock) {
        log.add("no clock");
        return 2;
    }

    try {
        // createAggregate reports failure by throwing CAError, which skips measuring and
        // destroying.
        const ObjectID aggregate = AudioSystem::createAggregate(
            "PairTest", "PairTest-" + AudioSystem::rand6(), clock->uid, { tapA->uuid, tapB->uuid });
        log.add(
            "aggregate in=" + std::to_string(CA::channelCount(aggregate, Scope::input)) + " ch (expect 4)");
        measure(log, wait, aggregate, playerB);
        hardware().destroyAggregateDevice(aggregate);
    } catch (const CAError& error) {
        log.add("error " + error.description());
    }

    // The players are stopped on both the success and error paths; B may already be stopped.
    playerA.terminateIfRunning();
    playerB.terminateIfRunning();
    return 0;
}

void run(const std::string& logPath)
{
    runProbe(logPath, probe);
}

}
