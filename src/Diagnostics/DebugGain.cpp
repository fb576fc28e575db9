/*
 * Measures whether changing the volume of an aggregate that carries a whole-system tap changes the
 * tapped level. It finds an output-only clock device, makes the tap and an aggregate around it,
 * and keeps the aggregate running with an empty callback. It then plays a tone and takes a base
 * peak. Next it writes 0.5 and then 0.1 to the aggregate's output and input volumes, measuring
 * after each pair of writes. Finally it writes back the volumes it changed and tears the objects
 * down in reverse order.
 */
#include "Diagnostics/DebugGain.h"

#include <optional>
#include <vector>

#include "Audio/AudioSystem.h"
#include "Audio/CA.h"
#include "Audio/LogFormat.h"
#include "Diagnostics/InputPeakMeter.h"
#include "Diagnostics/ProbeRunner.h"
#include "Diagnostics/ProbeText.h"
#include "Diagnostics/TonePlayer.h"
#include "Platform/Uuid.h"

namespace {

// Picks the first device with at least one output channel and no input channels; on a machine
// without one, the probe stops with status 2.
std::optional<AudioDeviceInfo> outputOnlyDevice()
{
    for (const auto& d : AudioSystem::devices())
        if (d.outputChannels >= 1 && d.inputChannels == 0)
            return d;
    return std::nullopt;
}

// The volume state of one scope, so the restore step knows what to write back and whether any
// write took effect.
struct ScopeVolume {
    FourCharCode scope;
    const char* label;
    std::optional<float> before; // read before the first write, put back at the end
    // Set once any write to this scope returns ok; a scope whose writes all failed is left
    // untouched at the end.
    bool changed = false;
};

// Element 0 is the main element of the scope.
PropertyAddress volumeAddress(FourCharCode scope)
{
    return { fourCC("volm"), scope, 0 };
}

}

namespace DebugGain {

// Every early return gives 2 and leaves behind whatever was already created.
int probe(LineLog& log, const ProbeWait& wait)
{
    const auto device = outputOnlyDevice();
    if (!device) {
        log.add("no output device");
        return 2;
    }

    const TapDescription tapDescription
        = AudioSystem::wholeSystemTapDescription(AudioSystem::wholeSystemExclusions(), "gaintest", false);
    ObjectID tap = kUnknownObject;
    if (hardware().createProcessTap(tapDescription, &tap) != HwStatus::ok || tap == kUnknownObject) {
        log.add("tap failed");
        return 2;
    }

    ObjectID aggregate = kUnknownObject;
    // The public aggregate of a clock device and taps, all with drift compensation.
    const OSStatus created = hardware().createAggregateDevice(
        AudioSystem::tapAggregateDescription("GainTest", "GainTest-" + AudioSystem::rand6(), device->uid,
            { *Uuid::parse(tapDescription.uuid) }),
        &aggregate);
    if (created != HwStatus::ok) {
        log.add("aggregate failed " + std::to_string(created));
        return 2;
    }
    log.add("aggregate=" + std::to_string(aggregate)
        + " in=" + std::to_string(CA::channelCount(aggregate, Scope::input)) + " ch");

    // Keeps the aggregate, and with it the tap, running between the measurements.
    IOProcID keepAlive = 0;
    // When registration fails, keepAlive goes back to 0, so the device is neither started nor
    // stopped later.
    if (hardware().createIOProc(
            aggregate, [](const AudioTimeStamp&, const AudioBufferList*, AudioBufferList*) {}, &keepAlive)
        != HwStatus::ok)
        keepAlive = 0;
    if (keepAlive != 0)
        hardware().startDevice(aggregate, keepAlive);

    const TonePlayer player = TonePlayer::play("0.8", TonePlayer::writeTone("gain-tone.wav", 20, 440));
    // Gives the player time to start sounding before the first measurement.
    wait(0.6);

    const float base = InputPeakMeter::measure(aggregate, 0.8, wait).peak;
    log.add(ProbeText::format("vol=默认 peak=%.4f", double(base)));

    // The values are read before any write, so the restore puts back the device's own volumes; a
    // scope whose read fails keeps no value and is not restored.
    std::vector<ScopeVolume> scopes {
        { Scope::output, "out", CA::read<float>(aggregate, volumeAddress(Scope::output)) },
        { Scope::input, "in", CA::read<float>(aggregate, volumeAddress(Scope::input)) },
    };
    for (const float volume : { 0.5f, 0.1f }) {
        for (ScopeVolume& scope : scopes) {
            const OSStatus status = CA::write(aggregate, volumeAddress(scope.scope), volume);
            scope.changed = scope.changed || status == HwStatus::ok;
            log.add(std::string("set ") + scope.label + " vol=" + LogFormat::decimal(volume) + " -> "
                + std::to_string(status));
        }
        wait(0.2);
        const float v = InputPeakMeter::measure(aggregate, 0.8, wait).peak;
        // The ratio is relative to the base peak, e.g. base 0.40 and v 0.20 give 0.500; a silent
        // base gives 0 rather than dividing by zero.
        const double ratio = base > 0 ? double(v) / double(base) : 0.0;
        log.add(ProbeText::format(
            volume == 0.5f ? "vol=0.5 peak=%.4f  (比值 %.3f)" : "vol=0.1 peak=%.4f  (比值 %.3f)", double(v),
            ratio));
    }

    // Stops the tone before the volumes are written back, so the restore does not play out at the
    // test's 0.1.
    player.terminateIfRunning();
    // An aggregate's volume may be its sub-device's: leave the machine as it was found.
    for (const ScopeVolume& scope : scopes)
        if (scope.changed && scope.before)
            CA::write(aggregate, volumeAddress(scope.scope), *scope.before);
    if (keepAlive != 0) {
        hardware().stopDevice(aggregate, keepAlive);
        hardware().destroyIOProc(aggregate, keepAlive);
    }
    // The aggregate is destroyed before the tap it includes.
    hardware().destroyAggregateDevice(aggregate);
    hardware().destroyProcessTap(tap);
    log.add("done");
    return 0;
}

void run(const std::string& logPath)
{
    runProbe(logPath, probe);
}

}
