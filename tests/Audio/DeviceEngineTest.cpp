// The mixer engine end to end on the simulated machine in stepped mode: what another program reads
// from the public device, gains and their ramp, levels, start failures, plans, the stale-device
// sweep, recording and a clean stop.
#include "Audio/DeviceEngine.h"
#include "Audio/AudioSystem.h"
#include "Audio/CAError.h"
#include "Audio/InputCapture.h"
#include "Audio/LiveAggregates.h"
#include "Audio/Log.h"
#include "Audio/TapEngine.h"
#include "MixerTestRig.h"
#include "StereoWav.h"
#include "TestEnvironment.h"
#include "WavReader.h"
#include "support/ChildFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <thread>

using namespace MixerTestRig;

namespace {

// rfind with position 0 only tests whether the UID starts with the prefix.
bool hasDeviceWithPrefix(const std::string& prefix)
{
    for (const auto& d : AudioSystem::devices())
        if (d.uid.rfind(prefix, 0) == 0)
            return true;
    return false;
}

class DeviceEngineTest : public ::testing::Test {
protected:
    // Defaults to one stereo pair of the tunes source, with the gain applied to that source alone.
    StartResult startTunes(float gain = 1.0f, std::vector<PairSpec> pairs = {}, bool mute = false)
    {
        if (pairs.empty())
            pairs = { stereoPair(tunesKey) };
        return engine.start(
            "Studio", seed, "", sinkUID, pairs, { tunes(*machine) }, mute, { { tunesKey, double(gain) } });
    }

    // Members are set up in declaration order, so the machine is installed before the engine is
    // constructed.
    std::shared_ptr<SimulatedMachine> machine = install();
    // A fresh seed per test. Its first 8 characters form part of the public device UID, as checked
    // below.
    std::string seed = Uuid::random().string();
    DeviceEngine engine;
};

TEST_F(DeviceEngineTest, AnotherProgramHearsTheToneThroughThePublicDevice)
{
    struct Case {
        float amplitude;
        float gain;
        float volume;
    };
    // Each case sets the tone, volume and gain, starts the engine, measures, then stops it, so
    // every case begins from a fresh start.
    for (const Case c : { Case { 0.25f, 1.0f, 1.0f }, Case { 0.25f, 0.5f, 0.8f }, Case { 0.25f, 1.5f, 1.5f },
             Case { 0.8f, 1.0f, 1.0f }, Case { 0.9f, 1.5f, 1.5f } }) {
        machine->setProcessSignal(tunesPID, SimSignalSpec::tone(440, c.amplitude));
        engine.setDeviceVolume(c.volume);
        const StartResult result = startTunes(c.gain);
        ASSERT_NE(result.aggregateID, 0u);
        EXPECT_EQ(result.inputChannels, 2);
        EXPECT_EQ(result.outputChannels, 2);
        EXPECT_EQ(result.ioStatus, 0);
        DeviceProbe probe(result.aggregateID);
        machine->step(20);
        // The loopback returns a cycle late, so the first cycles may still hold the previous start.
        const size_t settled = 4 * machine->bufferFrames();
        // Expected peak is amplitude × gain × volume × 1.412, capped at 1. For example, 0.25 × 1.5
        // × 1.5 × 1.412 ≈ 0.794, while 0.8 × 1 × 1 × 1.412 ≈ 1.13 is capped to 1.0.
        const float expected = std::min(c.amplitude * c.gain * c.volume * 1.412f, 1.0f);
        SCOPED_TRACE(testing::Message() << c.amplitude << " x " << c.gain << " x " << c.volume);
        // The tolerance is relative, plus a small absolute floor for quiet cases.
        EXPECT_NEAR(probe.peak(0, settled), expected, 2e-3 * expected + 1e-4);
        EXPECT_NEAR(probe.peak(1, settled), expected, 2e-3 * expected + 1e-4);
        const auto left = probe.channel(0);
        int crossings = 0;
        // A sine crosses zero twice per cycle, so crossings per second divided by 2 should be
        // about 440 Hz.
        for (size_t f = settled + 1; f < left.size(); ++f)
            crossings += (left[f - 1] < 0) != (left[f] < 0);
        const double seconds = double(left.size() - settled) / machine->sampleRate();
        EXPECT_NEAR(crossings / seconds / 2, 440.0, 10.0);
        engine.stop();
    }
}

TEST_F(DeviceEngineTest, GainChangeRampsWithATimeConstantOf384Frames)
{
    // A constant signal makes the ramp readable sample by sample; only the left side is linked so
    // that the gain steps once per frame.
    const auto wav = writeStereoWav(std::filesystem::temp_directory_path() / "dc.wav", 48000 * 5, [](int) {
        return std::pair { 0.5f, 0.5f };
    });
    machine->setProcessSignal(tunesPID, SimSignalSpec::wav(wav.string(), 1.0f));
    PairSpec pair;
    pair.left = { { tunesKey, 0 } };
    const StartResult result = startTunes(1.0f, { pair });
    DeviceProbe probe(result.aggregateID);
    machine->step(4);
    // After 4 steps the left channel holds the steady linked value, 0.5 × 1.412.
    const float steady = probe.channel(0).back();
    ASSERT_NEAR(steady, 0.5f * 1.412f, 1e-3);

    engine.setSourceGain(tunesKey, 0.0);
    probe.clear();
    machine->step(4);
    const auto left = probe.channel(0);
    // `first` is the first frame below the steady value, the first one the ramp has touched.
    size_t first = 0;
    while (first < left.size() && left[first] >= steady - 1e-6f)
        ++first;
    // At least 1200 frames past `first` are needed to read k up to 1151.
    ASSERT_LT(first + 1200, left.size());
    // Frame k after the change has had k + 1 steps of the one-pole ramp.
    for (size_t k : { size_t(0), size_t(383), size_t(767), size_t(1151) })
        EXPECT_NEAR(left[first + k] / steady, std::exp(-double(k + 1) / 384.0), 2e-3) << k;
    // The right side has no links, so it stays silent.
    EXPECT_EQ(probe.channel(1).back(), 0.0f);
}

TEST_F(DeviceEngineTest, DeliveryLevelsReportThePairPeaks)
{
    engine.setDeviceVolume(0.5);
    PairSpec pair;
    pair.left = { { tunesKey, 0 } };
    startTunes(1.0f, { pair, stereoPair(tunesKey) });
    machine->step(10);
    const DeliveryLevels levels = engine.deliveryLevels();
    ASSERT_GE(levels.levels.size(), 8u);
    const float expected = toneAmplitude * 0.5f * 1.412f;
    // Levels come two per pair. Index 0 is pair 0 left, and index 1 is its unlinked right at zero.
    // Indices 2 and 3 are the stereo pair 1, and every slot past the used pairs is zero.
    EXPECT_NEAR(levels.levels[0], expected, 3e-3);
    EXPECT_EQ(levels.levels[1], 0.0f);
    EXPECT_NEAR(levels.levels[2], expected, 3e-3);
    EXPECT_NEAR(levels.levels[3], expected, 3e-3);
    for (size_t i = 4; i < levels.levels.size(); ++i)
        EXPECT_EQ(levels.levels[i], 0.0f);
    EXPECT_EQ(levels.peak, levels.levels);
    engine.stop();
    // After stop, the levels reset to eight zeros.
    EXPECT_EQ(engine.deliveryLevels().levels, std::vector<float>(8, 0.0f));
}

TEST_F(DeviceEngineTest, StopLeavesNoAggregateTapOrCallbackBehind)
{
    // A baseline, because callbacks may already exist on the machine before this test starts.
    const size_t procsBefore = machine->ioProcCount();
    SourceSpec mic = hardwareInput("BuiltInMicrophoneDevice");
    engine.start("Studio", seed, "", sinkUID, { stereoPair(tunesKey) }, { tunes(*machine), mic }, true, {});
    engine.syncMonitors({ MonitorSpec { Uuid::random(), speakersUID, 1.0f, 0, 1, 0 } }, nullptr);
    machine->step(3);
    EXPECT_TRUE(engine.isRunning());
    EXPECT_EQ(machine->tapCount(), 1u);
    EXPECT_EQ(machine->ioProcCount(), procsBefore + 3); // mixer, microphone, monitor
    // Starting with mute set mutes the tapped process; stop unmutes it again.
    EXPECT_TRUE(machine->isProcessMuted(tunesPID));
    const std::string uid = engine.aggregateUID();

    engine.stop();
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(machine->tapCount(), 0u);
    EXPECT_EQ(machine->ioProcCount(), procsBefore);
    // No device with the engine's UID prefix remains after stop.
    EXPECT_FALSE(hasDeviceWithPrefix("Quilder-"));
    EXPECT_FALSE(machine->isProcessMuted(tunesPID));
    EXPECT_EQ(engine.aggregateUID(), uid); // kept for the store
    engine.stop(); // repeatable
    machine->step(2);
}

TEST_F(DeviceEngineTest, StartFailuresAndTheirMessages)
{
    machine->addDevice(audiotest::deviceSpec("OutputOnly", "Output Only", {}, { 2 }));
    struct Case {
        std::string sink;
        std::string message;
    };
    // A missing sink and a sink without input channels each throw a CAError with the text shown,
    // and leave no tap behind.
    for (const Case& c : { Case { "Nowhere", "混音出口设备不存在（需要 BlackHole 之类的 loopback 设备）" },
             Case { "OutputOnly", "混音出口必须是带输入的 loopback 设备 失败（OSStatus -1 ）" } }) {
        try {
            engine.start(
                "Studio", seed, "", c.sink, { stereoPair(tunesKey) }, { tunes(*machine) }, false, {});
            ADD_FAILURE() << "no error for " << c.sink;
        } catch (const CAError& error) {
            EXPECT_EQ(error.description(), c.message);
        }
        EXPECT_FALSE(engine.isRunning());
        EXPECT_EQ(machine->tapCount(), 0u);
    }

    // The next aggregate creation fails, so start throws.
    machine->injectFailure({ SimFailure::Operation::createAggregate, HwStatus::unspecified });
    EXPECT_THROW(startTunes(), CAError);
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(machine->tapCount(), 0u); // the taps were destroyed again

    // A failing device start does not throw. The engine still counts as running and reports the
    // status in ioStatus.
    machine->injectFailure({ SimFailure::Operation::startDevice, HwStatus::unspecified });
    const StartResult noCallback = startTunes();
    EXPECT_TRUE(engine.isRunning());
    EXPECT_EQ(noCallback.ioStatus, HwStatus::unspecified);
}

TEST_F(DeviceEngineTest, GainsAreClampedIntoTheirSlots)
{
    std::vector<SourceSpec> sources;
    for (const char* key : { "/Applications/A.app", "/Applications/B.app", "/Applications/C.app" }) {
        SourceSpec s = tunes(*machine);
        s.key = key;
        sources.push_back(s);
    }
    engine.start("Studio", seed, "", sinkUID, {}, sources, false,
        { { "/Applications/A.app", 2.0 }, { "/Applications/B.app", -1.0 } });
    // Gains are clamped into 0..1.5: 2.0 becomes 1.5 and -1.0 becomes 0. A source with no gain
    // given starts at 1.0.
    EXPECT_EQ(engine.targetGain(0), 1.5f);
    EXPECT_EQ(engine.targetGain(1), 0.0f);
    EXPECT_EQ(engine.targetGain(2), 1.0f);
    engine.setSourceGain("/Applications/C.app", 0.25);
    // An unknown key changes no slot.
    engine.setSourceGain("/Applications/Unknown.app", 0.1);
    EXPECT_EQ(engine.targetGain(2), 0.25f);
    // A NaN gain is ignored, so slot 0 keeps 1.5.
    engine.setSourceGain("/Applications/A.app", std::nan(""));
    EXPECT_EQ(engine.targetGain(0), 1.5f);

    // The device volume is clamped into the same 0..1.5 range.
    engine.setDeviceVolume(2.0);
    EXPECT_EQ(engine.deviceVolume(), 1.5f);
    engine.setDeviceVolume(-1.0);
    EXPECT_EQ(engine.deviceVolume(), 0.0f);
}

TEST_F(DeviceEngineTest, TheThirtyThirdSourceHasNoGainSlot)
{
    std::vector<SourceSpec> sources;
    for (int i = 0; i < 33; ++i) {
        SourceSpec s = hardwareInput("missing-" + std::to_string(i));
        sources.push_back(s);
    }
    engine.start("Studio", seed, "", sinkUID, {}, sources, false, {});
    // Sources 0 to 31 fill the gain slots. Setting source 32 changes nothing, while setting source
    // 31 reaches slot 31.
    engine.setSourceGain("input:missing-32", 0.1);
    engine.setSourceGain("input:missing-31", 0.1);
    EXPECT_EQ(engine.targetGain(31), 0.1f);
    for (int j = 0; j < 31; ++j)
        EXPECT_EQ(engine.targetGain(j), 1.0f);
}

TEST_F(DeviceEngineTest, PlansTapStreamsAndInputSlots)
{
    SourceSpec mic = hardwareInput("BuiltInMicrophoneDevice");
    SourceSpec unplugged = hardwareInput("Unplugged");
    SourceSpec global;
    global.key = "__system_global__";
    global.isGlobal = true;
    PairSpec pair;
    pair.left = { { unplugged.key, 0 }, { tunesKey, 0 }, { "/Applications/NotRunning.app", 0 } };
    pair.right = { { global.key, 5 }, { mic.key, 1 } };
    engine.start(
        "Studio", seed, "", sinkUID, { pair }, { mic, tunes(*machine), unplugged, global }, false, {});

    // Only the running process and the global source become taps. The unplugged input and the
    // process that is not running get none.
    EXPECT_EQ(engine.tapIDs.size(), 2u);
    // The sink's own two input channels come first, then one stream per tap.
    EXPECT_EQ(engine.tapStreams(), (std::vector<int> { 1, 2 }));
    ASSERT_EQ(engine.inputUnits().size(), 2u);
    EXPECT_EQ(engine.inputUnits()[0]->key, mic.key);
    EXPECT_EQ(engine.inputUnits()[1]->key, "__none__1"); // its capture failed: the slot stays silent
    // The left links follow the order of pair.left: the unplugged input's silent slot 1, then the
    // tunes tap. The process that is not running is dropped, so three sources give two links.
    EXPECT_EQ(engine.leftPlans()[0], (std::vector<MixLink> { MixLink::input(1, 0), MixLink::tap(1, 0) }));
    EXPECT_EQ(engine.rightPlans()[0], (std::vector<MixLink> { MixLink::tap(3, 1), MixLink::input(0, 1) }));
    EXPECT_NE(logText().find("input capture failed: input:Unplugged 输入设备不存在"), std::string::npos);
    EXPECT_NE(logText().find("input capture started: input:BuiltInMicrophoneDevice"), std::string::npos);

    // With no process or global source, a restart creates no taps.
    engine.start("Studio", seed, "", sinkUID, { pair }, { mic }, false, {});
    EXPECT_TRUE(engine.tapIDs.empty());
    EXPECT_TRUE(engine.tapStreams().empty());

    engine.start("Studio", seed, "", sinkUID, { stereoPair(tunesKey) }, { tunes(*machine) }, false, {});
    ASSERT_EQ(engine.inputUnits().size(), 1u);
    // The placeholder key is "__none__" followed by its slot index: here 0, and "__none__1" above.
    EXPECT_EQ(engine.inputUnits()[0]->key, "__none__0");
}

TEST_F(DeviceEngineTest, StartLogsGainsKeysAndSink)
{
    engine.start("Studio", seed, "", sinkUID, {}, { tunes(*machine) }, false, { { tunesKey, 0.75 } });
    engine.start("Studio", seed, "", sinkUID, {}, {}, false, {});
    const std::string log = logText();
    EXPECT_NE(
        log.find("mixer start gains=[\"/Applications/Tunes.app\": 0.75] keys=[\"/Applications/Tunes.app\"] "
                 "sink=BlackHole 2ch"),
        std::string::npos);
    // With no gains and no sources, the log shows "[:]" and "[]".
    EXPECT_NE(log.find("mixer start gains=[:] keys=[] sink=BlackHole 2ch"), std::string::npos);
}

TEST_F(DeviceEngineTest, EachStartPublishesANewDeviceAndSweepsLeftovers)
{
    // The comma operator starts the engine first and then reads the UID it published.
    const std::string first = (startTunes(), engine.aggregateUID());
    EXPECT_EQ(first.rfind("Quilder-" + seed.substr(0, 8) + "-", 0), 0u);
    const std::string second = (startTunes(), engine.aggregateUID());
    EXPECT_NE(first, second);
    // A restart removes the previous public device.
    EXPECT_EQ(machine->deviceID(first), 0u);
    engine.stop();

    // Leftovers of an earlier run named like the device.
    const auto leftover = [&](const std::string& uid) {
        ObjectID id = 0;
        hardware().createAggregateDevice(
            AudioSystem::passthroughAggregateDescription("Studio", uid, sinkUID), &id);
        return id;
    };
    // Both leftovers are aggregates named "Studio". Only the one with the "Tavrine-old" UID is
    // swept, and the log counts exactly that one.
    leftover("Tavrine-old");
    leftover("Other-old");
    startTunes();
    EXPECT_EQ(machine->deviceID("Tavrine-old"), 0u);
    EXPECT_NE(machine->deviceID("Other-old"), 0u);
    EXPECT_NE(logText().find("swept 1 stale aggregate(s) named Studio"), std::string::npos);
}

TEST_F(DeviceEngineTest, TwoDevicesWithTheSameNameKeepEachOthersPublicDevice)
{
    DeviceEngine other;
    // A second engine with the same name but its own seed. Neither start may sweep the other's
    // live device.
    other.start("Studio", Uuid::random().string(), "", sinkUID, { stereoPair(tunesKey) }, { tunes(*machine) },
        false, {});
    startTunes();
    EXPECT_NE(machine->deviceID(other.aggregateUID()), 0u);
    EXPECT_NE(machine->deviceID(engine.aggregateUID()), 0u);

    // A device named like the private mixer aggregate sweeps no running mixer either.
    DeviceEngine third;
    // A start under the mixer aggregate's own name still leaves the other engine's mixer running.
    third.start("Tavrine Mixer", Uuid::random().string(), "", sinkUID, {}, {}, false, {});
    EXPECT_TRUE(machine->isDeviceRunning(AudioSystem::deviceInfo(other.mixerAggID)->uid));
    other.stop();
}

TEST_F(DeviceEngineTest, SweepSparesTheDevicesOfRunningTapEnginesAndTapMonitors)
{
    TapEngine tapped;
    const PairSpec pair = stereoPair(tunesKey);
    tapped.pairIDsInOrder = { pair.id };
    // A running TapEngine with one monitor. Its public device and the monitor's aggregate are the
    // devices the later starts must spare.
    const StartResult result = tapped.start(
        "Studio", Uuid::random().string(), speakersUID, "", { pair }, { tunes(*machine) }, false, {});
    ASSERT_NE(result.aggregateID, 0u);
    const Uuid monitorID = Uuid::random();
    tapped.syncMonitors({ MonitorSpec { monitorID, speakersUID, 1.0f, 0, 1, 0 } }, {});
    const std::string publicUID = tapped.aggregateUID();
    const std::string monitorUID = AudioSystem::monitorAggregateUID(monitorID);
    ASSERT_NE(machine->deviceID(monitorUID), 0u);

    // Remembers the log length, so only lines written after this point are searched.
    const size_t logged = logText().size();
    startTunes(); // a mixer device of the same name
    DeviceEngine monitorNamed;
    monitorNamed.start(
        AudioSystem::monitorAggregateName, Uuid::random().string(), "", sinkUID, {}, {}, false, {});
    EXPECT_NE(machine->deviceID(publicUID), 0u);
    EXPECT_NE(machine->deviceID(monitorUID), 0u);
    EXPECT_EQ(logText().find("stale aggregate", logged), std::string::npos);

    // Stopped, they are ordinary leftovers again.
    tapped.stop();
    // Stopping removes both UIDs from LiveAggregates, so a later sweep may take them.
    EXPECT_FALSE(LiveAggregates::contains(publicUID));
    EXPECT_FALSE(LiveAggregates::contains(monitorUID));
    monitorNamed.stop();
}

TEST_F(DeviceEngineTest, RecordingTakesPairZeroUntilStopped)
{
    engine.setDeviceVolume(0.5);
    startTunes();
    // With no recording in progress, stopRecording returns an empty optional.
    EXPECT_FALSE(engine.stopRecording().has_value());
    const auto file = std::filesystem::temp_directory_path() / "take.wav";
    engine.startRecording(file, 48000);
    EXPECT_TRUE(engine.hasRecorder());
    machine->stepSeconds(1.0);
    const auto url = engine.stopRecording();
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->url, file);
    EXPECT_EQ(url->failure, 0);
    EXPECT_FALSE(engine.hasRecorder());
    machine->step(5); // nothing reaches the finished file any more
    const auto bytes = std::filesystem::file_size(file);
    // A 44-byte header and 4 bytes per stereo 16-bit frame. One second at 48000 Hz should give
    // about 48000 frames, within one 512-frame tolerance.
    const int frames = int((bytes - 44) / 4);
    EXPECT_NEAR(frames, 48000, 512);

    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> pcm(size_t(frames) * 2);
    in.seekg(44);
    in.read(reinterpret_cast<char*>(pcm.data()), std::streamsize(pcm.size() * 2));
    int16_t peak = 0;
    for (int16_t s : pcm)
        peak = std::max<int16_t>(peak, int16_t(std::abs(s)));
    // The loudest sample, scaled to 0..1, should match the tone after the 0.5 device volume.
    EXPECT_NEAR(peak / 32767.0, toneAmplitude * 0.5 * 1.412, 3e-3);
    machine->step(2);
    // Further cycles leave the finished file's size unchanged.
    EXPECT_EQ(std::filesystem::file_size(file), bytes);

    // A recording that the engine's stop ends is finished too.
    engine.startRecording(std::filesystem::temp_directory_path() / "second.wav", 48000);
    machine->step(10);
    engine.stop();
    EXPECT_FALSE(engine.hasRecorder());
    EXPECT_GT(std::filesystem::file_size(std::filesystem::temp_directory_path() / "second.wav"), 44u);
}

// A process killed while it records (a crash, the out-of-memory killer, a logout) never completes
// its file; the header has followed the samples all along, so the file plays up to about its last
// second.
TEST_F(DeviceEngineTest, ARecordingKilledPartWayPlaysUpToItsLastSecond)
{
    const TempFolder folder("killed-recording");
    const ChildFolder child(folder.path());
    const auto file = ChildFolder::path() / "killed.wav";
    constexpr uint32_t rate = 48000, frameBytes = 4;
    // EXPECT_EXIT runs the block in a child process. The child kills itself with SIGKILL, so the
    // recording is never finished normally.
    EXPECT_EXIT(
        {
            engine.setDeviceVolume(0.5);
            startTunes();
            engine.startRecording(file, rate);
            // Three seconds of the mix, a quarter at a time, each on disk before the next (the
            // ring holds two seconds); the first cycle may come before the recording.
            for (uint32_t quarter = 1; quarter <= 12; ++quarter) {
                machine->stepSeconds(0.25);
                // Target size after each quarter second: header plus (quarter × 12000 −
                // bufferFrames) frames of 4 bytes. For example, quarter 4 needs 48000 −
                // bufferFrames frames. The subtraction allows for a first cycle that came before
                // the recording.
                const uintmax_t wanted = WavWriter::headerSize
                    + uintmax_t(quarter * rate / 4 - machine->bufferFrames()) * frameBytes;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                std::error_code ignored;
                // Waits while the file is missing (an error) or too short. After 20 seconds the
                // child exits with status 1, which does not match the expected SIGKILL, so the
                // test fails.
                while (std::filesystem::file_size(file, ignored) < wanted || ignored) {
                    if (std::chrono::steady_clock::now() > deadline)
                        std::_Exit(1);
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
            std::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");

    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes { std::istreambuf_iterator<char>(in), {} };
    ASSERT_GE(bytes.size(), WavWriter::headerSize);
    const uint64_t inFile = bytes.size() - WavWriter::headerSize;
    // The data size at byte 40 and the RIFF size at byte 4 must differ by 36, the header bytes
    // that follow the RIFF size field.
    const uint32_t stated = wavLe(bytes, 40, 4);
    EXPECT_EQ(wavLe(bytes, 4, 4), stated + 36);
    EXPECT_LE(stated, inFile);
    // rate × frameBytes is 192000 bytes, one second of audio.
    EXPECT_LE(inFile - stated, rate * frameBytes) << "the header is at most a second behind";
    ASSERT_GE(stated, 2 * rate * frameBytes);

    // A player reads what the header states: whole frames of the tone.
    const auto played = folder.path() / "played.wav";
    std::filesystem::copy_file(file, played);
    // Truncating the copy to exactly what the header states gives the reader only whole stated
    // frames.
    std::filesystem::resize_file(played, WavWriter::headerSize + stated);
    const auto wav = readWav(played);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->channels, 2);
    EXPECT_EQ(wav->bitsPerSample, 16);
    EXPECT_EQ(wav->sampleRate, rate);
    EXPECT_EQ(wav->frames(), stated / frameBytes);
    int16_t lastSecondPeak = 0;
    // rate × 2 samples is the last second of interleaved stereo.
    for (size_t i = wav->samples.size() - rate * 2; i < wav->samples.size(); ++i)
        lastSecondPeak = std::max<int16_t>(lastSecondPeak, int16_t(std::abs(wav->samples[i])));
    EXPECT_NEAR(lastSecondPeak / 32767.0, toneAmplitude * 0.5 * 1.412, 3e-3);
}

TEST_F(DeviceEngineTest, RecordingRefusedAnExistingFileLeavesItAndNoRecorder)
{
    startTunes();
    const auto taken = std::filesystem::temp_directory_path() / "taken.wav";
    std::ofstream(taken) << "someone else's";
    // In refuse mode, an existing file makes startRecording throw std::system_error and leaves the
    // file's contents as they were.
    EXPECT_THROW(engine.startRecording(taken, 48000, WavWriter::Existing::refuse), std::system_error);
    EXPECT_FALSE(engine.hasRecorder());
    EXPECT_FALSE(engine.stopRecording().has_value());
    machine->step(3);
    std::ifstream in(taken);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone else's");
}

}
