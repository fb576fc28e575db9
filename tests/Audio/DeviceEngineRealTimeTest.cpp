// The mixer engine on the real-time simulated machine while the engine's thread keeps changing
// gains, the device volume, monitors and recordings: run under ThreadSanitizer this checks how the
// callbacks share data with the engine's thread.
#include "Audio/DeviceEngine.h"
#include "MixerTestRig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

using namespace MixerTestRig;

namespace {

TEST(DeviceEngineRealTime, ConcurrentChangesWhileTheCallbacksRun)
{
    // Real-time mode runs the callbacks on their own thread while this loop changes the engine's
    // settings.
    auto machine = install(SimClockMode::realTime);
    // Adds a one-channel output so that some monitor sets target a mono device.
    machine->addDevice(audiotest::deviceSpec("MonoSpeaker", "Mono Speaker", {}, { 1 }));

    DeviceEngine engine;
    const std::vector<SourceSpec> sources = { tunes(*machine), hardwareInput("BuiltInMicrophoneDevice") };
    PairSpec mixed = stereoPair(tunesKey);
    // The left side of the mixed pair also takes microphone channel 0, so two sources share one
    // output channel.
    mixed.left.push_back({ sources[1].key, 0 });
    const auto start = [&] {
        return engine.start("Studio", "5EED", "", sinkUID, { mixed, stereoPair(sources[1].key) }, sources,
            false, { { tunesKey, 0.5 } });
    };
    StartResult result = start();
    ASSERT_EQ(result.ioStatus, 0);

    const Uuid a = Uuid::random();
    const Uuid b = Uuid::random();
    // One set is applied per round, in turn: a first monitor, a retargeted one plus a second, a
    // single mono one, and none.
    const std::vector<std::vector<MonitorSpec>> monitorSets = {
        { { a, speakersUID, 1.0f, 0, 1, 0 } },
        { { a, speakersUID, 0.5f, 1, -1, 1 }, { b, "MonoSpeaker", 1.0f, 0, 1, 0 } },
        { { a, "MonoSpeaker", 0.7f, 0, 0, 0 } },
        {},
    };
    // A fixed seed makes the sequence of gains the same on every run.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> gain(0.0, 1.5);
    const auto folder = std::filesystem::temp_directory_path();
    bool recording = false;
    int audible = 0;
    for (int round = 0; round < 80; ++round) {
        engine.setSourceGain(tunesKey, gain(random));
        engine.setSourceGain(sources[1].key, gain(random));
        engine.setDeviceVolume(gain(random));
        engine.syncMonitors(monitorSets[size_t(round) % monitorSets.size()], nullptr);
        // Recording toggles at rounds 3, 10, 17 and so on up to 73. That is 11 toggles, an odd
        // number, so a recording is still running when engine.stop() is called and must be ended
        // there.
        if (round % 7 == 3) {
            if (recording)
                engine.stopRecording();
            else
                engine.startRecording(
                    folder / ("take" + std::to_string(round) + ".wav"), machine->sampleRate());
            recording = !recording;
        }
        if (round == 40)
            result = start(); // a restart while monitors and a recording run
        const DeliveryLevels levels = engine.deliveryLevels();
        // Counts rounds in which pair 0's left level was above zero. At least one must be, showing
        // that audio got through despite the changes.
        audible += levels.levels[0] > 0;
        engine.monitorLevels();
        std::this_thread::sleep_for(std::chrono::milliseconds(3)); // pacing, not synchronisation
    }
    engine.stop();
    EXPECT_GT(audible, 0);
    // After stop, no IO callback or tap may remain on the machine.
    EXPECT_EQ(machine->ioProcCount(), 0u);
    EXPECT_EQ(machine->tapCount(), 0u);
}

}
