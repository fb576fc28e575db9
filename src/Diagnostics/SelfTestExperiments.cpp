// The monitor test and the global test: a mixer engine on the whole-system source while a test
// tone plays, measured into a line log.
#include "Diagnostics/SelfTest.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Audio/AudioSystem.h"
#include "Audio/CAError.h"
#include "Audio/DeviceEngine.h"
#include "Audio/LogFormat.h"
#include "Diagnostics/DiagnosticsSupport.h"
#include "Diagnostics/LineLog.h"
#include "Diagnostics/ProbeRunner.h"
#include "Diagnostics/ProbeText.h"
#include "Diagnostics/ProbeWait.h"
#include "Diagnostics/TonePlayer.h"

namespace SelfTest {

// Plays the tone at volume 0.9 and gives it 0.5 s before the engine starts, then measures one
// monitor's levels on the given device; the verdict goes to the log as RESULT=PASS or RESULT=FAIL.
int monitorProbe(const std::string& deviceUID, LineLog& log, const ProbeWait& wait)
{
    const std::filesystem::path tone = TonePlayer::temporaryFolder() / "tavrine-mon-tone.wav";
    writeTone(tone, 4, 48000, 440);
    const TonePlayer player = TonePlayer::play("0.9", tone);
    wait(0.5);

    const auto sink = findLoopbackSink();
    const auto monitor = AudioSystem::device(deviceUID);
    // Either device missing ends the probe with status 2 before any engine exists.
    if (!sink || !monitor) {
        log.add("missing device: " + deviceUID);
        return 2;
    }
    log.add("sink=" + sink->name + " monitor=" + monitor->name
        + " out=" + std::to_string(monitor->outputChannels));

    auto engine = std::make_unique<DeviceEngine>();
    const Diagnostics::EngineInput input
        = Diagnostics::wholeSystemInput("global", !Diagnostics::environmentIs("QUILDER_TEST_NOPAIRS", "1"));
    try {
        const StartResult started = engine->start(
            "MonTest", "montest", "", sink->uid, input.pairs, input.sources, false, { { "global", 1.0 } });
        log.add("delivery in=" + std::to_string(started.inputChannels));

        MonitorSpec spec;
        spec.id = Uuid::random();
        spec.deviceUID = deviceUID;
        // One monitor with a fresh id; the engine's own log lines go to the line log.
        engine->syncMonitors({ spec }, [&log](const std::string& line) { log.add(line); });

        // 2.5 s of readings, one every 0.05 s.
        float maxLevel = 0;
        for (int reading = 0; reading < 50; ++reading) {
            for (const auto& [id, levels] : engine->monitorLevels())
                for (float level : levels)
                    maxLevel = std::max(maxLevel, level);
            wait(0.05);
        }
        log.add(ProbeText::format("monitor maxLevel=%.4f", double(maxLevel)));
        // Passes when any monitor level exceeded 0.02 during the readings.
        log.add(maxLevel > 0.02f ? "RESULT=PASS" : "RESULT=FAIL");
    } catch (const CAError& error) {
        log.add("error " + error.description());
        log.add("RESULT=FAIL");
    }

    engine->stop();
    player.terminateIfRunning();
    // Status 0 whether or not the check passed; only the log's RESULT line carries the verdict.
    return 0;
}

void runMonitorTest(const std::string& deviceUID, const std::string& logPath)
{
    runProbe(logPath,
        [&deviceUID](LineLog& log, const ProbeWait& wait) { return monitorProbe(deviceUID, log, wait); });
}

// Logs four seconds of the engine's delivered levels while a tone plays, with an optional late
// start and live gain or volume changes steered by environment variables.
int globalProbe(LineLog& log, const ProbeWait& wait)
{
    const std::filesystem::path tone = TonePlayer::temporaryFolder() / "tavrine-global-tone.wav";
    log.add(std::string("tone=") + (writeTone(tone, 4, 48000, 440) ? "true" : "false"));

    // With QUILDER_TEST_LATE=1 the tone starts 1.5 s after the engine; otherwise it starts first
    // with a 0.6 s lead.
    const bool late = Diagnostics::environmentIs("QUILDER_TEST_LATE", "1");
    std::optional<TonePlayer> player;
    const auto launch = [&] {
        std::string error;
        player = TonePlayer::play("0.8", tone, &error);
        if (player->pid() <= 0)
            log.add("afplay error " + error);
    };
    if (!late) {
        launch();
        wait(0.6);
    }

    std::optional<AudioDeviceInfo> sink;
    // QUILDER_TEST_SINK names the sink's UID; when no device has it, the first loopback sink is
    // used.
    if (const char* wanted = std::getenv("QUILDER_TEST_SINK"))
        sink = AudioSystem::device(wanted);
    if (!sink)
        sink = findLoopbackSink();
    if (!sink) {
        log.add("no loopback sink");
        return 2;
    }
    log.add("sink=" + sink->name);

    auto engine = std::make_unique<DeviceEngine>();
    const Diagnostics::EngineInput input
        = Diagnostics::wholeSystemInput("global", !Diagnostics::environmentIs("QUILDER_TEST_NOPAIRS", "1"));
    try {
        const StartResult started = engine->start("GlobalTest", "globaltest", "", sink->uid, input.pairs,
            input.sources, false, { { "global", 1.0 } });
        log.add("start ioStatus=" + std::to_string(started.ioStatus) + " in="
            + std::to_string(started.inputChannels) + " out=" + std::to_string(started.outputChannels));

        if (late) {
            wait(1.5);
            launch();
        }
        const auto liveGain = Diagnostics::environmentNumber("QUILDER_LIVE_GAIN");
        const auto liveVolume = Diagnostics::environmentNumber("QUILDER_LIVE_DEV_VOL");
        // 16 ticks of 0.25 s make 4 s, and each wait comes first, so the gain change at tick 4
        // lands after 1.25 s and the volume change at tick 8 after 2.25 s.
        for (int tick = 0; tick < 16; ++tick) {
            wait(0.25);
            if (tick == 8 && liveVolume) {
                // The volume sent is held to 0 to 1.5 while the log shows the value as given, so
                // 2.0 is applied as 1.5 but logged unclamped.
                engine->setDeviceVolume(std::clamp(*liveVolume, 0.0, 1.5));
                log.add("setDeviceVolume " + LogFormat::decimal(*liveVolume) + " while running");
            }
            if (tick == 4 && liveGain) {
                engine->setSourceGain("global", *liveGain);
                log.add("setSourceGain " + LogFormat::decimal(*liveGain) + " while running");
            }
            const DeliveryLevels levels = engine->deliveryLevels();
            // t is tick × 0.25, so the first line reads t=0.00 after 0.25 s of waiting.
            log.add(ProbeText::format("t=%.2f L=%.4f R=%.4f", tick * 0.25, double(levels.levels.at(0)),
                double(levels.levels.at(1))));
        }
    } catch (const CAError& error) {
        log.add("start error " + error.description());
    }

    engine->stop();
    if (player)
        player->terminateIfRunning();
    log.add("done");
    // Status 0 after any run that found a sink, even when the start failed.
    return 0;
}

void runGlobalTest(const std::string& logPath)
{
    runProbe(logPath, globalProbe);
}
}
