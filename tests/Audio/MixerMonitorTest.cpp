// Monitors of the mixer engine on the simulated machine in stepped mode: what the output devices
// play, in-place updates, moves between devices, levels and the sync's log lines.
#include "Audio/DeviceEngine.h"
#include "MixerTestRig.h"

#include <gtest/gtest.h>

using namespace MixerTestRig;

namespace {

// Loopback devices that SetUp adds, one stereo and one mono.
constexpr const char* loopUID = "MonitorLoop";
constexpr const char* monoLoopUID = "MonoLoop";
// The tone's 0.25 times the master factor of 1.412, about 0.353.
constexpr float pairLevel = toneAmplitude * 1.412f;

// The first eight characters of the UUID's string, as the sync's log lines show a monitor.
std::string short8(const Uuid& id)
{
    return id.string().substr(0, 8);
}

class MixerMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loopback outputs let a probe read exactly what a monitor played, channel by channel.
        for (auto [uid, channels] : { std::pair { loopUID, 2u }, std::pair { monoLoopUID, 1u } })
            machine->addDevice(audiotest::loopbackSpec(uid, uid, channels));
    }

    // Pair 0 carries the tone on its left side only; its right side is silent.
    void startEngine()
    {
        PairSpec pair;
        pair.id = Uuid::random();
        pair.left = { { tunesKey, 0 } };
        engine.start("Studio", Uuid::random().string(), "", sinkUID, { pair }, { tunes(*machine) }, true, {});
    }

    // Field order: id, device, volume, left side, right side, pair 0.
    MonitorSpec spec(const std::string& device, int left = 0, int right = 1, float volume = 1.0f)
    {
        return MonitorSpec { monitorID, device, volume, left, right, 0 };
    }

    void sync(const std::vector<MonitorSpec>& specs)
    {
        engine.syncMonitors(specs, [this](const std::string& line) { lines.push_back(line); });
    }

    // Declared before engine, so the simulated machine is installed before the engine is
    // constructed.
    std::shared_ptr<SimulatedMachine> machine = install();
    DeviceEngine engine;
    Uuid monitorID = Uuid::random();
    std::vector<std::string> lines;
};

TEST_F(MixerMonitorTest, TheSpeakersPlayThePair)
{
    startEngine();
    machine->step(5);
    machine->resetOutputStats(speakersUID);
    machine->step(5);
    // Five warm-up steps before the stats are reset. The speakers stay silent until a monitor
    // plays the pair.
    EXPECT_EQ(machine->outputStats(speakersUID).peak, 0.0f); // Tunes is muted by its tap

    sync({ spec(speakersUID, 0, 0) });
    machine->step(4);
    machine->resetOutputStats(speakersUID);
    machine->step(20);
    const SimOutputStats heard = machine->outputStats(speakersUID);
    EXPECT_NEAR(heard.peak, pairLevel, 3e-3);
    EXPECT_NEAR(heard.frequency(), 440.0, 15.0);

    sync({});
    machine->resetOutputStats(speakersUID);
    machine->step(5);
    EXPECT_EQ(machine->outputStats(speakersUID).peak, 0.0f);
}

TEST_F(MixerMonitorTest, SidesAndVolumeChooseWhatEachOutputChannelPlays)
{
    struct Case {
        std::string device;
        int left, right;
        float volume;
        std::vector<float> expected; // peak per output channel
    };
    // A side of -1 plays silence on that channel. On the mono device, 0/1 averages the tone with
    // the silent right side, giving half the level. A volume of 3 is kept as given for a new
    // monitor.
    const std::vector<Case> cases = {
        { loopUID, 0, 1, 1.0f, { pairLevel, 0 } },
        { loopUID, 1, 0, 1.0f, { 0, pairLevel } },
        { loopUID, -1, 0, 1.0f, { 0, pairLevel } },
        { loopUID, 0, -1, 0.5f, { 0.5f * pairLevel, 0 } },
        { loopUID, 0, 0, 3.0f, { 3 * pairLevel, 3 * pairLevel } }, // a new monitor is not clamped
        { monoLoopUID, 0, 0, 1.0f, { pairLevel } },
        { monoLoopUID, 0, 1, 1.0f, { 0.5f * pairLevel } },
    };
    startEngine();
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.device << " L" << c.left << " R" << c.right << " vol" << c.volume);
        sync({ spec(c.device, c.left, c.right, c.volume) });
        DeviceProbe probe(machine->deviceID(c.device));
        machine->step(12);
        for (size_t ch = 0; ch < c.expected.size(); ++ch)
            EXPECT_NEAR(probe.peak(int(ch), 4 * machine->bufferFrames()), c.expected[ch], 3e-3) << ch;
        // Removing the monitor between cases makes each case start a new one.
        sync({});
        machine->step(2);
    }
}

TEST_F(MixerMonitorTest, UpdatesInPlaceAndFollowsADeviceChange)
{
    startEngine();
    sync({ spec(loopUID) });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "sync monitors wanted=[\"" + short8(monitorID) + "->pair0 L0R1\"]");
    EXPECT_EQ(lines[1], "monitor MonitorLoop started");

    lines.clear();
    DeviceProbe probe(machine->deviceID(loopUID));
    // An unchanged IO proc count shows the update reused the running monitor.
    const size_t procs = machine->ioProcCount();
    sync({ spec(loopUID, 1, 0, 3.0f) });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "monitor " + short8(monitorID) + " updated L1 R0 vol3.0");
    EXPECT_EQ(machine->ioProcCount(), procs); // the same callback plays on
    machine->step(12);
    EXPECT_NEAR(probe.peak(1, 4 * machine->bufferFrames()), 2.0f * pairLevel, 3e-3); // updates clamp to 2
    EXPECT_EQ(probe.peak(0, 4 * machine->bufferFrames()), 0.0f);

    lines.clear();
    // The proc count stays the same because one unit stops and one starts. The loopback probe then
    // hears nothing.
    sync({ spec(speakersUID, 0, 0, 0.8f) });
    ASSERT_EQ(lines.size(), 2u); // the old unit stops without a line of its own
    EXPECT_EQ(lines[1], "monitor BuiltInSpeakerDevice started");
    EXPECT_EQ(machine->ioProcCount(), procs);
    probe.clear();
    machine->step(12);
    EXPECT_EQ(probe.peak(0), 0.0f);

    lines.clear();
    // A new id on an unknown device stops the old monitor and logs the engine's failure message;
    // no levels remain.
    sync({ MonitorSpec { Uuid::random(), "Nowhere", 1.0f, 0, 1, 0 } });
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "monitor " + short8(monitorID) + " stopped (no longer wanted)");
    EXPECT_EQ(lines[2], "monitor Nowhere failed: 监听设备不存在");
    EXPECT_TRUE(engine.monitorLevels().empty());
}

TEST_F(MixerMonitorTest, LevelsAppearAfterTheFirstCycle)
{
    startEngine();
    sync({ spec(loopUID, 0, 1, 0.5f) });
    const auto fresh = engine.monitorLevels();
    ASSERT_EQ(fresh.size(), 1u);
    // An entry exists right after sync but stays empty until the monitor's first cycle.
    EXPECT_TRUE(fresh.at(monitorID).empty());
    machine->step(12);
    const auto levels = engine.monitorLevels().at(monitorID);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_NEAR(levels[0], 0.5f * pairLevel, 3e-3);
    EXPECT_EQ(levels[1], 0.0f);
}

TEST_F(MixerMonitorTest, SyncWithoutARunningEngineDoesNothing)
{
    sync({ spec(speakersUID) });
    startEngine();
    engine.stop();
    sync({ spec(speakersUID) });
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(engine.monitorLevels().empty());
    // Stepping afterwards runs cycles with no engine or monitor attached.
    machine->step(3);
}

TEST_F(MixerMonitorTest, EngineStopStopsEveryMonitor)
{
    startEngine();
    const size_t before = machine->ioProcCount();
    sync({ spec(loopUID), MonitorSpec { Uuid::random(), speakersUID, 1.0f, 0, 1, 0 } });
    EXPECT_EQ(machine->ioProcCount(), before + 2);
    machine->step(3);
    engine.stop();
    // The count drops to zero, so the stop removes the monitors' procs and the engine's own.
    EXPECT_EQ(machine->ioProcCount(), 0u);
    EXPECT_TRUE(engine.monitorLevels().empty());
    machine->step(3);
}

}
