/*
 * Checks the monitors that syncMonitors starts, updates in place, rebuilds or drops from a list of
 * specs: id, device UID, volume, left and right channel, pair index. The fixture puts a stereo
 * player and a second app in pairs of their own and collects each sync's log lines. Each test
 * syncs, steps the simulated machine, then reads the output's stats, the engine's monitors and
 * monitorLevels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "Audio/CAError.h"
#include "SteppedMachine.h"
#include "StereoWav.h"
#include "TapFixture.h"

namespace {

// A player whose left channel is 440 Hz at 0.4 and whose right is 880 Hz at 0.2.
SimProcessSpec stereoPlayer()
{
    // 48000 times 4 frames is four seconds at 48 kHz.
    const auto path
        = writeStereoWav(std::filesystem::temp_directory_path() / "stereo.wav", 48000 * 4, [](int n) {
              // n is a frame index, so t is in seconds.
              const double t = n / 48000.0;
              return std::pair { float(0.4 * std::sin(2 * std::numbers::pi * 440 * t)),
                  float(0.2 * std::sin(2 * std::numbers::pi * 880 * t)) };
          });
    return audiotest::appSpec("Stereo", SimSignalSpec::wav(path.string(), 1.0f));
}

class TapMonitorTest : public TapFixture {
protected:
    void SetUp() override
    {
        TapFixture::SetUp();
        // Added before the pairs are built, since keyOf needs its pid.
        player = machine->addProcess(stereoPlayer());
        // pairs[0] holds the player and pairs[1] the other app; the tests index them in this
        // order.
        pairs = { pair({ keyOf(player) }), pair({ keyOf(tunes) }) };
        start(pairs, { app(player), app(tunes) });
    }

    void sync(const std::vector<MonitorSpec>& specs)
    {
        // Cleared first, so each check sees only the lines of this sync.
        lines.clear();
        engine->syncMonitors(specs, [this](const std::string& line) { lines.push_back(line); });
    }

    TapMonitor* monitor(const Uuid& id) const
    {
        const auto found = engine->monitors().find(id);
        // Null when the engine holds no monitor for id; the pointer is owned by the engine's map.
        return found == engine->monitors().end() ? nullptr : found->second.get();
    }

    std::vector<std::string> privateAggregates() const
    {
        std::vector<std::string> uids;
        // The monitor's device is an aggregate hidden from other processes; this keeps only those.
        for (const std::string& uid : leftoverAggregates()) {
            if (!machine->isVisibleToOtherProcesses(uid))
                uids.push_back(uid);
        }
        return uids;
    }

    pid_t player = 0;
    std::vector<PairSpec> pairs;
    std::vector<std::string> lines;
    // One id per fixture, reused so that a later sync addresses the same monitor.
    const Uuid id = Uuid::random();
};

}

TEST_F(TapMonitorTest, PlaysItsPairOnTheChosenOutputAtItsVolume)
{
    sync({ { id, usb, 0.5f, 0, 1, 0 } });
    EXPECT_EQ(lines, std::vector<std::string> { std::string("monitor ") + usb + " started" });
    TapMonitor* running = monitor(id);
    ASSERT_TRUE(running);
    const ObjectID aggregate = running->aggregateID();
    EXPECT_EQ(running->tapUUID(), engine->tapUUID(pairs[0].id));
    // The aggregate's UID ends in the first 10 characters of the monitor's id.
    EXPECT_EQ(privateAggregates(), std::vector<std::string> { "Quilder-Mon-" + id.string().substr(0, 10) });
    EXPECT_EQ(AudioSystem::device(privateAggregates()[0])->name, "Tavrine Monitor");
    EXPECT_EQ(engine->monitorLevels().at(id), std::vector<float> {}); // before its first cycle

    // The interface's own two inputs come first in the monitor's device and are skipped.
    struct Case {
        int left, right;
        double frequency; // of the output's left channel; 0 = silent
        float leftPeak, rightPeak;
    };
    // Channels count from the output's first channel; -1 gives none. At volume 0.5 the player's
    // 0.4 and 0.2 become 0.2 and 0.1, so left 0, right 1 plays 440 Hz at 0.2 on the output's left
    // and 0.1 on its right, and left -1 leaves the left silent.
    const Case cases[] = {
        { 0, 1, 440, 0.2f, 0.1f },
        { 1, 0, 880, 0.1f, 0.2f },
        { 0, 0, 440, 0.2f, 0.2f },
        { -1, 1, 0, 0.0f, 0.1f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.right);
        sync({ { id, usb, 0.5f, c.left, c.right, 0 } });
        EXPECT_TRUE(lines.empty());
        ASSERT_EQ(monitor(id), running); // updated in place
        EXPECT_EQ(running->aggregateID(), aggregate);
        // Two cycles let the change take effect before the twenty measured ones.
        machine->step(2);
        machine->resetOutputStats(usb);
        machine->step(20);
        const SimOutputStats heard = machine->outputStats(usb);
        if (c.frequency > 0)
            EXPECT_NEAR(heard.frequency(), c.frequency, c.frequency * 0.03);
        else
            EXPECT_EQ(heard.zeroCrossings, 0u);
        // The output's peak covers both channels, hence the larger of the two.
        EXPECT_NEAR(heard.peak, std::max(c.leftPeak, c.rightPeak), 0.002);
        const std::vector<float> levels = engine->monitorLevels().at(id);
        ASSERT_EQ(levels.size(), 2u);
        EXPECT_NEAR(levels[0], c.leftPeak, 0.002);
        EXPECT_NEAR(levels[1], c.rightPeak, 0.002);
    }

    // Volume 0 silences the output; the levels keep their last values.
    const auto before = engine->monitorLevels().at(id);
    sync({ { id, usb, 0.0f, 0, 1, 0 } });
    machine->step(2);
    machine->resetOutputStats(usb);
    machine->step(5);
    EXPECT_EQ(machine->outputStats(usb).audibleFrames, 0u);
    EXPECT_EQ(engine->monitorLevels().at(id), before);
}

TEST_F(TapMonitorTest, FollowsItsPairAndDeviceAndGoesWhenUnwanted)
{
    // A pair index past the end listens to the first pair.
    sync({ { id, usb, 1.0f, 0, 1, 7 } });
    ASSERT_TRUE(monitor(id));
    EXPECT_EQ(monitor(id)->tapUUID(), engine->tapUUID(pairs[0].id));

    // Another pair or another device means a new monitor.
    const ObjectID first = monitor(id)->aggregateID();
    sync({ { id, usb, 1.0f, 0, 1, 1 } });
    ASSERT_TRUE(monitor(id));
    // A new aggregate shows the monitor was rebuilt rather than updated.
    EXPECT_NE(monitor(id)->aggregateID(), first);
    EXPECT_EQ(monitor(id)->tapUUID(), engine->tapUUID(pairs[1].id));
    sync({ { id, speakers, 1.0f, 0, 1, 1 } });
    ASSERT_TRUE(monitor(id));
    EXPECT_EQ(monitor(id)->deviceUID(), speakers);
    // After two rebuilds only one private aggregate is left, so each replaced one was removed.
    EXPECT_EQ(privateAggregates().size(), 1u);

    sync({});
    EXPECT_TRUE(engine->monitors().empty());
    EXPECT_TRUE(privateAggregates().empty());
    // With no specs every monitor goes, leaving one IO proc.
    EXPECT_EQ(machine->ioProcCount(), 1u); // the engine's meter
}

TEST_F(TapMonitorTest, MonitorsThatCannotStartAreLoggedAndDropped)
{
    // A device with no inputs and a single output channel.
    machine->addDevice(audiotest::deviceSpec("MonoSpeaker", "Mono Speaker", {}, { 1 }));

    const Uuid missing = Uuid::random(), noOutputs = Uuid::random(), single = Uuid::random();
    // Three specs in one sync: the log keeps their order, and failing ones do not stop the next.
    sync({ { missing, "NoSuchDevice", 1.0f, 0, 1, 0 },
        { noOutputs, "BuiltInMicrophoneDevice", 1.0f, 0, 1, 0 }, { single, "MonoSpeaker", 1.0f, 0, 1, 0 } });
    EXPECT_EQ(lines,
        (std::vector<std::string> { "monitor NoSuchDevice failed: 监听设备不存在",
            "monitor BuiltInMicrophoneDevice failed: "
                + CAError::status(-1, "监听设备没有输出声道").description(),
            "monitor MonoSpeaker started" }));
    EXPECT_EQ(engine->monitors().size(), 1u);

    // One output channel: it runs but stays silent and publishes no levels.
    machine->resetOutputStats("MonoSpeaker");
    machine->step(10);
    EXPECT_EQ(machine->outputStats("MonoSpeaker").audibleFrames, 0u);
    EXPECT_EQ(engine->monitorLevels().at(single), std::vector<float> {});

    // Without pair ids nothing can be monitored, and nothing is logged.
    engine->pairIDsInOrder.clear();
    sync({ { Uuid::random(), usb, 1.0f, 0, 1, 0 } });
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(engine->monitors().empty());
}

TEST_F(TapMonitorTest, RateMismatchThatCannotBeFixedFailsAndLeavesNothing)
{
    const size_t callbacks = machine->ioProcCount();
    // The usb output reports 44100; with false it keeps that rate whatever is written.
    hardwareSeen->setStubbornOutputRate(44100, false);
    sync({ { id, usb, 1.0f, 0, 1, 0 } });
    EXPECT_EQ(lines,
        std::vector<std::string> { std::string("monitor ") + usb
            + " failed: " + CAError::status(-1, "监听设备采样率不一致").description() });
    EXPECT_TRUE(engine->monitors().empty());
    // One write asking for 48000, then the sync gives up.
    ASSERT_EQ(hardwareSeen->rateWrites().size(), 1u); // exactly one attempt
    EXPECT_EQ(hardwareSeen->rateWrites()[0].rate, 48000);
    EXPECT_TRUE(privateAggregates().empty());
    // The failed start leaves no IO proc, aggregate or tap of its own.
    EXPECT_EQ(machine->ioProcCount(), callbacks);
    EXPECT_EQ(machine->tapCount(), 2u); // the engine's taps stay

    // A device that follows the rate it is given starts on the next sync.
    hardwareSeen->setStubbornOutputRate(44100, true);
    sync({ { id, usb, 1.0f, 0, 1, 0 } });
    EXPECT_EQ(lines, std::vector<std::string> { std::string("monitor ") + usb + " started" });
    EXPECT_EQ(hardwareSeen->rateWrites().size(), 2u);
}
