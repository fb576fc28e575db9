/*
 * Diagnostic probe: while a test tone plays, it creates a whole-system tap, first private then
 * public, and for each tap tries five aggregate layouts. For each layout it logs a failed
 * creation, or the input channel count, buffer count and measured input peak. Each aggregate is
 * destroyed before the next layout is tried, and each tap after all of its layouts. Everything
 * goes to the line log; the probe itself always reports 0.
 */
#include "Diagnostics/DebugAgg.h"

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

// One aggregate layout: a log label, the clock device UID, the sub-device UIDs and whether the tap
// is included.
struct Variant {
    const char* label;
    const char* clock;
    std::vector<std::string> subDevices;
    bool withTap;
};

const std::vector<Variant>& variants()
{
    static const std::vector<Variant> list {
        { "clock=mic subs=[mic] tap", DebugAgg::micUID, { DebugAgg::micUID }, true },
        { "clock=spk subs=[spk] tap", DebugAgg::speakerUID, { DebugAgg::speakerUID }, true },
        { "clock=mic subs=[] tap", DebugAgg::micUID, {}, true },
        { "clock=mic subs=[mic] noTap", DebugAgg::micUID, { DebugAgg::micUID }, false },
        { "clock=nux subs=[nux] tap", DebugAgg::usbInterfaceUID, { DebugAgg::usbInterfaceUID }, true },
    };
    return list;
}

nlohmann::json description(const Variant& variant, const std::string& tapUUID)
{
    // Every aggregate is named AggTest, but a random suffix gives each one its own UID.
    nlohmann::json d {
        { "name", "AggTest" },
        { "uid", "AggTest-" + Uuid::random().string().substr(0, 8) },
        { "private", false },
        { "stacked", false },
        { "master", variant.clock },
        { "tapautostart", true },
    };
    // An empty sub-device list omits the key altogether instead of sending an empty array.
    if (!variant.subDevices.empty()) {
        d["subdevices"] = nlohmann::json::array();
        for (const std::string& uid : variant.subDevices)
            d["subdevices"].push_back({ { "uid", uid }, { "drift", false } });
    }
    // The tap entry asks for drift correction, while the sub-devices do not.
    if (variant.withTap)
        d["taps"] = nlohmann::json::array({ { { "uid", tapUUID }, { "drift", true } } });
    return d;
}

void logTapProperties(LineLog& log, ObjectID tap)
{
    // Logs "nil" when the property cannot be read.
    const auto uid = CA::readString(tap, { fourCC("tuid"), Scope::global, 0 });
    log.add("tap property UID=" + uid.value_or("nil"));
    const auto format = CA::streamFormat(tap);
    log.add("tap format="
        + (format ? LogFormat::decimal(format->sampleRate)
                    + " Hz ch=" + std::to_string(format->channelsPerFrame)
                    + " bits=" + std::to_string(format->bitsPerChannel)
                  : std::string("nil")));
}

void runVariant(LineLog& log, const ProbeWait& wait, const Variant& variant, const std::string& tapUUID)
{
    ObjectID aggregate = kUnknownObject;
    // A failed creation logs its status and returns without the pause below.
    const OSStatus status = hardware().createAggregateDevice(description(variant, tapUUID), &aggregate);
    if (status != HwStatus::ok) {
        log.add(std::string(variant.label) + ": create failed " + std::to_string(status));
        return;
    }
    const int in = CA::channelCount(aggregate, Scope::input);
    const InputPeak measured = InputPeakMeter::measure(aggregate, 0.9, wait);
    log.add(ProbeText::format(
        "%s: in=%d buffers=%d peak=%.4f", variant.label, in, measured.buffers, double(measured.peak)));
    hardware().destroyAggregateDevice(aggregate);
    // Pauses after each destroyed aggregate before the next layout is created.
    wait(0.2);
}

}

namespace DebugAgg {

int probe(LineLog& log, const ProbeWait& wait)
{
    const auto defaultOut = AudioSystem::defaultOutputDevice();
    const auto info = defaultOut ? AudioSystem::deviceInfo(*defaultOut) : std::nullopt;
    log.add("defaultOut=" + (info ? info->uid : std::string()));

    // A 4-second 440 Hz tone; the player is stopped at the end of the probe.
    const TonePlayer player = TonePlayer::play("0.9", TonePlayer::writeTone("tavrine-agg-tone.wav", 4, 440));
    // Gives the tone time to start before any tap or measurement.
    wait(0.5);

    for (const bool isPrivate : { true, false }) {
        const std::string flag = isPrivate ? "true" : "false";
        // The tap has no exclusions and does not mute.
        TapDescription tapDescription = AudioSystem::wholeSystemTapDescription({}, "AggTest-" + flag, false);
        tapDescription.isPrivate = isPrivate;
        ObjectID tap = kUnknownObject;
        const OSStatus status = hardware().createProcessTap(tapDescription, &tap);
        log.add("\n### tap private=" + flag + " status=" + std::to_string(status)
            + " id=" + std::to_string(tap) + " descUUID=" + tapDescription.uuid);
        if (status == HwStatus::ok)
            logTapProperties(log, tap);
        // A failed tap still runs every variant: their tap entry then names an unknown UUID.
        for (const Variant& variant : variants())
            runVariant(log, wait, variant, tapDescription.uuid);
        // Destroyed only after every layout has used it.
        if (tap != kUnknownObject)
            hardware().destroyProcessTap(tap);
    }

    player.terminateIfRunning();
    log.add("done");
    // Always returns 0; failures appear only in the log.
    return 0;
}

void run(const std::string& logPath)
{
    runProbe(logPath, probe);
}

}
