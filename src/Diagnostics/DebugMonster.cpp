/*
 * Writes a test tone straight into an output device found by name, with no aggregate in between.
 * SineRender fills interleaved float buffers with a half-scale sine whose phase is kept between
 * calls. probe logs every device whose name contains "monster" in any case. It then requires both
 * "Monster Channel" and "Monster Mic" by exact name and registers a callback on the first that
 * calls render. After three seconds running, it stops and destroys the callback before the
 * SineRender on the stack goes away.
 */
#include "Diagnostics/DebugMonster.h"
#include "Diagnostics/ProbeRunner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "Audio/AudioSystem.h"

namespace DebugMonster {

void SineRender::render(AudioBufferList* output)
{
    constexpr float step = 0.05759586f; // 2π × 440 / 48000
    constexpr float twoPi = 6.2831855f;
    // A null output list is ignored; the phase does not advance.
    if (!output)
        return;
    for (uint32_t b = 0; b < output->numberBuffers; ++b) {
        AudioBuffer& buffer = output->buffers[b];
        if (!buffer.data)
            continue;
        // A channel count of 0 is treated as 1, so the division below never divides by zero.
        const uint32_t channels = std::max<uint32_t>(buffer.numberChannels, 1);
        const uint32_t samples = buffer.dataByteSize / 4;
        // A buffer smaller than one frame is left as it is.
        if (samples < channels)
            continue;
        const uint32_t frames = samples / channels;
        for (uint32_t f = 0; f < frames; ++f) {
            const float sample = std::sin(phase_) * 0.5f;
            // Frames are interleaved, so the same sample goes to every channel of frame f at f ×
            // channels.
            std::fill_n(buffer.data + size_t(f) * channels, channels, sample);
            phase_ += step;
            // One subtraction is enough because the step is far below 2π; this keeps the float
            // phase small so sin stays precise over long runs.
            if (phase_ > twoPi)
                phase_ -= twoPi;
        }
    }
}

}

namespace {

// Lowercases byte by byte through unsigned char, so the match below ignores ASCII case.
std::string lowercase(std::string text)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Exact, case-sensitive match; the first device with the name wins.
std::optional<AudioDeviceInfo> named(const std::vector<AudioDeviceInfo>& devices, const std::string& name)
{
    for (const auto& d : devices)
        if (d.name == name)
            return d;
    return std::nullopt;
}

}

namespace DebugMonster {

int probe(LineLog& log, const ProbeWait& wait)
{
    const auto devices = AudioSystem::devices();
    for (const auto& d : devices)
        if (lowercase(d.name).find("monster") != std::string::npos)
            log.add(d.name + ": " + std::to_string(d.inputChannels) + "in/" + std::to_string(d.outputChannels)
                + "out uid=" + d.uid);

    const auto output = named(devices, "Monster Channel");
    const auto input = named(devices, "Monster Mic");
    if (!output || !input) {
        log.add("missing monster devices");
        return 2;
    }

    // Touched only by the device's real-time thread while the callback exists.
    SineRender sine;
    IOProcID proc = 0;
    // The callback holds sine by reference; it is destroyed below before probe returns, so it
    // never outlives sine.
    const OSStatus status = hardware().createIOProc(
        output->id,
        [&sine](const AudioTimeStamp&, const AudioBufferList*, AudioBufferList* out) { sine.render(out); },
        &proc);
    log.add("ioproc=" + std::to_string(status));
    // When registration fails, only the status is logged and the run goes on to report the mic.
    if (status == HwStatus::ok && proc != 0) {
        const OSStatus started = hardware().startDevice(output->id, proc);
        log.add("start=" + std::to_string(started) + " writing 440Hz to " + output->name);
        wait(3);
        hardware().stopDevice(output->id, proc);
        hardware().destroyIOProc(output->id, proc);
    }

    log.add("mic device=" + input->name + " " + std::to_string(input->inputChannels) + "ch");
    log.add("done");
    return 0;
}

void run(const std::string& logPath)
{
    runProbe(logPath, probe);
}

}
