/*
 * Checks whether a device monitor delivers levels again after being removed and added back on a
 * running DeviceEngine. It plays a tone and starts the engine on a whole-system input into a
 * loopback sink whose name contains "BlackHole". It adds a monitor for the given device and logs
 * five level readings. Then it removes all monitors, restarts the engine and adds the same monitor
 * again, logging a second series. The same spec, and so the same monitor ID, is used in both
 * phases, so the two series in the log can be compared.
 */
#include "Diagnostics/DebugReconnect.h"

#include <cstdlib>
#include <memory>

#include "Audio/AudioSystem.h"
#include "Audio/CAError.h"
#include "Audio/DeviceEngine.h"
#include "Diagnostics/DiagnosticsSupport.h"
#include "Diagnostics/LineLog.h"
#include "Diagnostics/ProbeRunner.h"
#include "Diagnostics/ProbeText.h"
#include "Diagnostics/ProbeWait.h"
#include "Diagnostics/SelfTest.h"
#include "Diagnostics/TonePlayer.h"

namespace {

// The key names the whole-system source both in the engine input and in the gain map, where it is
// given 1.0.
constexpr const char* globalKey = "__system_global__";

std::optional<AudioDeviceInfo> findBlackHole()
{
    for (const AudioDeviceInfo& device : AudioSystem::devices())
        if (device.name.find("BlackHole") != std::string::npos)
            return device;
    return std::nullopt;
}

// A CAError from start is logged with the label rather than ending the run, so the monitor steps
// still run and their levels show the result.
void start(DeviceEngine& engine, const std::string& label, const std::string& sinkUID, LineLog& log)
{
    const Diagnostics::EngineInput input = Diagnostics::wholeSystemInput(globalKey, true);
    try {
        const StartResult started = engine.start("ReconnectTest", "reconnect", "", sinkUID, input.pairs,
            input.sources, false, { { globalKey, 1.0 } });
        log.add(label + " io=" + std::to_string(started.ioStatus));
    } catch (const CAError& error) {
        log.add(label + " error " + error.description());
    }
}

void logLevels(DeviceEngine& engine, const Uuid& monitorID, const std::string& series, LineLog& log,
    const ProbeWait& wait)
{
    for (int i = 0; i < 5; ++i) {
        wait(0.25);
        const auto levels = engine.monitorLevels();
        const auto found = levels.find(monitorID);
        // A level the monitor does not report shows as -1.
        const bool reported = found != levels.end() && found->second.size() >= 2;
        // units is the number of monitors the engine reports levels for.
        log.add(ProbeText::format("%s t=%.2f L=%.4f R=%.4f units=%d", series.c_str(), i * 0.25,
            reported ? double(found->second[0]) : -1.0, reported ? double(found->second[1]) : -1.0,
            int(levels.size())));
    }
}

}

namespace DebugReconnect {

int probe(const std::string& deviceUID, LineLog& log, const ProbeWait& wait)
{
    const auto sink = findBlackHole();
    if (!sink) {
        log.add("no BlackHole");
        return 2;
    }
    log.add("sink=" + sink->name + " monitor=" + deviceUID);

    const std::filesystem::path tone = TonePlayer::temporaryFolder() / "tavrine-rc-tone.wav";
    SelfTest::writeTone(tone, 4, 48000, 440);
    const TonePlayer player = TonePlayer::play("0.8", tone);
    wait(0.6);

    auto engine = std::make_unique<DeviceEngine>();
    MonitorSpec spec;
    // A fixed ID, so the monitor in both phases is the same one and monitorLevels is looked up
    // under one key.
    spec.id = *Uuid::parse("DE7EA2C3-22A9-4817-B701-466BA6141A38");
    spec.deviceUID = deviceUID;
    const auto toLog = [&log](const std::string& line) { log.add(line); };

    start(*engine, "start", sink->uid, log);
    // Setup messages from the monitor sync go into the log.
    engine->syncMonitors({ spec }, toLog);
    logLevels(*engine, spec.id, "A-first", log, wait);

    // An empty set removes the monitor; no log callback is passed for this step.
    engine->syncMonitors({}, nullptr);
    wait(0.4);

    // start is called again on the same engine before the monitor is added back.
    start(*engine, "reapply", sink->uid, log);
    engine->syncMonitors({ spec }, toLog);
    logLevels(*engine, spec.id, "B-reconnect", log, wait);

    engine->stop();
    player.terminateIfRunning();
    log.add("done");
    return 0;
}

void run(const std::string& deviceUID, const std::string& logPath)
{
    runProbe(
        logPath, [&deviceUID](LineLog& log, const ProbeWait& wait) { return probe(deviceUID, log, wait); });
}
}
