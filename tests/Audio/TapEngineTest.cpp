/*
 * Exercises the tap engine against the fixture's stepped simulated machine, where tunes plays 440
 * Hz and chatter 880 Hz, each at amplitude 0.3. Each test starts the engine with pairs and
 * sources, advances the clock with step so the engine's callbacks run, and reads back what a
 * ChannelRecorder on the public aggregate device captured, the taps the recording hardware saw,
 * and the engine's delivery levels. Failure cases are injected on the machine or the recording
 * hardware before start and cleared afterwards, so that each case in a loop starts clean.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>

#include "Audio/CAError.h"
#include "Audio/Log.h"
#include "ChannelRecorder.h"
#include "TapFixture.h"
#include "TestEnvironment.h"

namespace {

// Thresholds for measuredAmplitude: a tone counts as present above 0.2 and as absent below 0.02.
constexpr double present = 0.2; // a 0.3 tone measures about 0.3
constexpr double absent = 0.02;

// The program's own sound: a callback of ours on the speakers playing a tone.
class OwnTone {
public:
    // Plays a 0.3 amplitude sine at the given frequency on device until destroyed, standing in for
    // sound the program itself makes.
    OwnTone(ObjectID device, double frequency)
    {
        // The mutable frame counter persists across callbacks, so the sine stays phase-continuous
        // from one buffer to the next.
        IOBlock block = [frequency, frame = uint64_t(0)](
                            const AudioTimeStamp&, const AudioBufferList*, AudioBufferList* output) mutable {
            AudioBuffer& out = output->buffers[0];
            // Samples are 4-byte floats interleaved across channels, so a 1024-byte buffer of 2
            // channels holds 128 frames.
            const uint32_t frames = out.dataByteSize / 4 / out.numberChannels;
            for (uint32_t i = 0; i < frames; ++i, ++frame) {
                const float v
                    = float(0.3 * std::sin(2 * std::numbers::pi * frequency * double(frame) / 48000));
                for (uint32_t c = 0; c < out.numberChannels; ++c)
                    out.data[i * out.numberChannels + c] = v;
            }
        };
        hardware().createIOProc(device, std::move(block), &proc_);
        hardware().startDevice(device, proc_);
        device_ = device;
    }
    ~OwnTone()
    {
        // Stops before destroying, because the proc is still registered for I/O on the device.
        hardware().stopDevice(device_, proc_);
        hardware().destroyIOProc(device_, proc_);
    }

private:
    ObjectID device_ = 0;
    IOProcID proc_ = 0;
};

}

using TapEngineTest = TapFixture;

TEST_F(TapEngineTest, TwoApplicationsInTwoPairsReachSeparateChannelsOfThePublicDevice)
{
    // Two pairs of one application each give 2 × 2 = 4 input channels on the aggregate.
    const std::vector<PairSpec> pairs = { pair({ keyOf(tunes) }), pair({ keyOf(chatter) }) };
    const StartResult result = start(pairs, { app(tunes), app(chatter) });

    EXPECT_TRUE(engine->isRunning());
    EXPECT_NE(result.aggregateID, kUnknownObject);
    EXPECT_EQ(result.inputChannels, 4);
    EXPECT_EQ(result.outputChannels, 2); // the speakers' outputs
    EXPECT_EQ(result.ioStatus, HwStatus::ok);
    const auto device = AudioSystem::device(engine->aggregateUID());
    ASSERT_TRUE(device);
    EXPECT_EQ(device->name, "Desk");
    EXPECT_EQ(device->id, result.aggregateID);
    EXPECT_TRUE(machine->isVisibleToOtherProcesses(engine->aggregateUID()));
    // The UID is "Quilder-", the first 8 characters of the seed, a dash, and then a part that
    // differs per start.
    EXPECT_TRUE(engine->aggregateUID().starts_with("Quilder-" + seed.string().substr(0, 8) + "-"));

    ChannelRecorder listener(result.aggregateID);
    machine->step(20);
    const auto& channels = listener.channels();
    ASSERT_EQ(channels.size(), 4u);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const bool firstPair = c < 2;
        // Channels 0 and 1 belong to the first pair and must carry only tunes' 440 Hz; channels 2
        // and 3 must carry only chatter's 880 Hz.
        EXPECT_GT(measuredAmplitude(channels[c], firstPair ? 440 : 880), present);
        EXPECT_LT(measuredAmplitude(channels[c], firstPair ? 880 : 440), absent);
    }

    const DeliveryLevels levels = engine->deliveryLevels();
    ASSERT_EQ(levels.levels.size(), 8u);
    ASSERT_EQ(levels.peak.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Eight level slots, of which the 4 used channels carry a 0.3 sine: RMS 0.3/√2 ≈ 0.212 and
        // peak 0.3; the unused slots stay at zero.
        EXPECT_NEAR(levels.levels[i], i < 4 ? 0.3 / std::sqrt(2.0) : 0.0, 0.01);
        EXPECT_NEAR(levels.peak[i], i < 4 ? 0.3 : 0.0, 0.01);
    }

    const auto taps = hardwareSeen->taps();
    ASSERT_EQ(taps.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        // Each tap is named after the public device and the first 4 characters of its pair's ID.
        EXPECT_EQ(taps[k].name, "Tavrine · Desk · " + pairs[k].id.string().substr(0, 4));
        EXPECT_FALSE(taps[k].exclusive);
        EXPECT_FALSE(taps[k].isPrivate);
        EXPECT_EQ(taps[k].muteBehavior, 0);
        EXPECT_EQ(engine->tapUUID(pairs[k].id), Uuid::parse(taps[k].uuid));
    }
    // A non-exclusive tap lists the processes it includes, in pair order.
    EXPECT_EQ(taps[0].processes, std::vector<ObjectID> { machine->processObject(tunes) });
    EXPECT_EQ(taps[1].processes, std::vector<ObjectID> { machine->processObject(chatter) });
}

TEST_F(TapEngineTest, WholeSystemTapCarriesEveryPlayingApplicationButTheProgram)
{
    struct Case {
        const char* noSelfExclude;
        bool programHeard;
    };
    // Only "1" lets the program hear itself; the unset case, "0" and "true" must all exclude its
    // process.
    const Case cases[] = { { nullptr, false }, { "0", false }, { "true", false }, { "1", true } };
    // A 3000 Hz tone on the speakers, distinct from 440 and 880 Hz, marks the program's own
    // output.
    OwnTone own(machine->deviceID(speakers), 3000);
    const ObjectID ownObject = machine->ownProcessObject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noSelfExclude ? c.noSelfExclude : "unset");
        ScopedEnv env("QUILDER_NO_SELF_EXCLUDE", c.noSelfExclude);
        const StartResult result = start({ pair({ globalKey }) }, { global() });
        ChannelRecorder listener(result.aggregateID);
        machine->step(20);
        ASSERT_EQ(listener.channels().size(), 2u);
        for (const auto& channel : listener.channels()) {
            EXPECT_GT(measuredAmplitude(channel, 440), present);
            EXPECT_GT(measuredAmplitude(channel, 880), present);
            if (c.programHeard)
                EXPECT_GT(measuredAmplitude(channel, 3000), present);
            else
                EXPECT_LT(measuredAmplitude(channel, 3000), absent);
        }
        const TapDescription tap = hardwareSeen->taps().back();
        EXPECT_TRUE(tap.exclusive);
        // An exclusive tap lists the processes it leaves out, so an empty list means nothing is
        // excluded.
        const auto excluded = c.programHeard ? std::vector<ObjectID> {} : std::vector<ObjectID> { ownObject };
        EXPECT_EQ(tap.processes, excluded);
        const std::string line = c.programHeard ? "[]" : "[" + std::to_string(ownObject) + "]";
        EXPECT_NE(logText().find("global tap excluded=" + line), std::string::npos);
        // Stops each iteration so that the next case's start begins with no taps of this one.
        engine->stop();
    }
}

TEST_F(TapEngineTest, PairsWithoutTappableProcessesGetTheWholeSystem)
{
    SourceSpec notRunning = app(notepad);
    notRunning.processObjectIDs.clear();
    struct Case {
        const char* name;
        PairSpec pair;
    };
    // Each case ends in the same fallback: an exclusive tap leaving out only the program's own
    // process. Chatter is not among the sources passed to start, and notepad's source has no
    // process objects.
    const Case cases[] = {
        { "no links", pair({}) },
        { "whole system and an application", pair({ globalKey, keyOf(tunes) }) },
        { "application without a process", pair({ keyOf(notepad) }) },
        { "hardware input only", pair({ "input:" + std::string(usb) }) },
        { "source not switched on", pair({ keyOf(chatter) }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start({ c.pair }, { global(), app(tunes), notRunning, input(usb) });
        const TapDescription tap = hardwareSeen->taps().back();
        EXPECT_TRUE(tap.exclusive);
        EXPECT_EQ(tap.processes, std::vector<ObjectID> { machine->ownProcessObject() });
    }
}

TEST_F(TapEngineTest, PairsMixTheirApplicationsAndMayShareThem)
{
    // One pair with both applications, two pairs with the same application.
    const std::vector<PairSpec> pairs = { pair({ keyOf(tunes), keyOf(chatter), keyOf(tunes) }),
        pair({ keyOf(tunes) }), pair({ keyOf(tunes) }) };
    const StartResult result = start(pairs, { app(tunes), app(chatter) });
    const auto taps = hardwareSeen->taps();
    ASSERT_EQ(taps.size(), 3u);
    // Duplicate keys collapse: the first pair names tunes twice but its tap lists tunes once, then
    // chatter.
    EXPECT_EQ(taps[0].processes,
        (std::vector<ObjectID> { machine->processObject(tunes), machine->processObject(chatter) }));
    // Two pairs naming the same application still get separate taps with the same process list.
    EXPECT_EQ(taps[1].processes, taps[2].processes);
    EXPECT_NE(taps[1].uuid, taps[2].uuid);
    EXPECT_EQ(engine->tapIDs().size(), 3u);

    ChannelRecorder listener(result.aggregateID);
    machine->step(20);
    // Three pairs give 3 × 2 = 6 channels; channel 0 mixes both tones, channels 2–5 carry only
    // tunes.
    ASSERT_EQ(listener.channels().size(), 6u);
    EXPECT_GT(measuredAmplitude(listener.channels()[0], 440), present);
    EXPECT_GT(measuredAmplitude(listener.channels()[0], 880), present);
    for (size_t c = 2; c < 6; ++c)
        EXPECT_GT(measuredAmplitude(listener.channels()[c], 440), present);
}

TEST_F(TapEngineTest, MuteKeepsTappedApplicationsOffTheSpeakers)
{
    // With chatter silent, the speakers carry only tunes, so what they play tells whether tunes
    // was muted.
    machine->setProcessPlaying(chatter, false);
    auto speakersHeard = [&] {
        machine->resetOutputStats(speakers);
        // Stepping here also drives any ChannelRecorder that is alive at the time of the call.
        machine->step(10);
        return machine->outputStats(speakers);
    };

    start({ pair({ keyOf(tunes) }) }, { app(tunes) }, false);
    EXPECT_NEAR(speakersHeard().frequency(), 440, 20);
    EXPECT_EQ(hardwareSeen->taps().back().muteBehavior, 0);

    const StartResult muted = start({ pair({ keyOf(tunes) }) }, { app(tunes) }, true);
    // A muted start asks for mute behaviour 1 on the tap, which keeps tunes off the speakers while
    // its audio still reaches the tap.
    EXPECT_EQ(hardwareSeen->taps().back().muteBehavior, 1);
    EXPECT_TRUE(machine->isProcessMuted(tunes));
    {
        ChannelRecorder listener(muted.aggregateID);
        EXPECT_EQ(speakersHeard().audibleFrames, 0u);
        EXPECT_GT(measuredAmplitude(listener.channels()[0], 440), present); // still reaches the device
    }

    engine->stop();
    // Stopping removes the tap, and with it the mute, so tunes is heard on the speakers again.
    EXPECT_FALSE(machine->isProcessMuted(tunes));
    EXPECT_GT(speakersHeard().audibleFrames, 0u);

    // A muted whole-system tap silences every other process on its own output.
    machine->setProcessPlaying(chatter, true);
    const StartResult everything = start({ pair({ globalKey }) }, { global() }, true);
    EXPECT_TRUE(machine->isProcessMuted(tunes));
    EXPECT_TRUE(machine->isProcessMuted(chatter));
    ChannelRecorder listener(everything.aggregateID);
    EXPECT_EQ(speakersHeard().audibleFrames, 0u);
    EXPECT_GT(measuredAmplitude(listener.channels()[0], 880), present);
}

TEST_F(TapEngineTest, FailedStartsLeaveNothingBehindAndNameNoDevice)
{
    // A first good start, so that there is a UID that a failed start must not replace.
    start({ pair({ keyOf(tunes) }) }, { app(tunes) });
    // Kept to check that no failed start below replaces the UID of the last successful one.
    const std::string lastUID = engine->aggregateUID();
    engine->stop();

    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<PairSpec> pairs;
        std::string error;
    };
    const std::vector<PairSpec> two = { pair({ keyOf(tunes) }), pair({ keyOf(chatter) }) };
    // Expected descriptions are built through CAError::status, so they match however the engine
    // formats its status and message.
    const Case cases[] = {
        { "no pairs", [] {}, {}, CAError::status(-1, "没有可用的声道对").description() },
        { "second tap fails", [&] { hardwareSeen->failTapCreation(1, HwStatus::unspecified); }, two,
            CAError::status(HwStatus::unspecified, "创建音频 Tap").description() },
        { "aggregate fails",
            [&] {
                machine->injectFailure(
                    { SimFailure::Operation::createAggregate, HwStatus::illegalOperation });
            },
            two, CAError::status(HwStatus::illegalOperation, "创建聚合设备").description() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        try {
            start(c.pairs, { app(tunes), app(chatter) });
            // Reached only if start returned instead of throwing.
            ADD_FAILURE() << "start did not throw";
        } catch (const CAError& error) {
            EXPECT_EQ(error.description(), c.error);
        }
        EXPECT_FALSE(engine->isRunning());
        // Every case must leave no taps, IO procs or aggregate devices behind, whatever step of
        // start failed.
        EXPECT_EQ(machine->tapCount(), 0u);
        EXPECT_TRUE(engine->tapIDs().empty());
        EXPECT_EQ(machine->ioProcCount(), 0u);
        EXPECT_TRUE(leftoverAggregates().empty());
        EXPECT_EQ(engine->aggregateUID(), lastUID);
        // Cleared before the next case so that a failure meant for one case cannot fire in
        // another.
        machine->clearFailures();
    }
}

TEST_F(TapEngineTest, AFailedMeterCallbackStillPublishesTheDevice)
{
    // Fails, in turn, creating the meter's IO proc and then starting it.
    for (const auto operation : { SimFailure::Operation::createIOProc, SimFailure::Operation::startDevice }) {
        machine->injectFailure({ operation, HwStatus::badDevice });
        const StartResult result = start({ pair({ keyOf(tunes) }) }, { app(tunes) });
        // The meter failure is reported in ioStatus instead of being thrown, and the device stays
        // running and published.
        EXPECT_EQ(result.ioStatus, HwStatus::badDevice);
        EXPECT_TRUE(engine->isRunning());
        EXPECT_TRUE(AudioSystem::device(engine->aggregateUID()));
        EXPECT_EQ(machine->ioProcCount(), 0u);
        machine->step(3);
        // With no meter proc running, stepping delivers nothing, so all 8 levels remain zero.
        EXPECT_EQ(engine->deliveryLevels().levels, std::vector<float>(8, 0.f));
        engine->stop();
        machine->clearFailures();
    }
}

TEST_F(TapEngineTest, StopLeavesNothingBehindAndKeepsTheLastUID)
{
    const std::vector<PairSpec> pairs = { pair({ keyOf(tunes) }), pair({ keyOf(chatter) }) };
    start(pairs, { app(tunes), app(chatter) });
    const std::string firstUID = engine->aggregateUID();
    // A second start replaces everything of the first.
    start(pairs, { app(tunes), app(chatter) });
    EXPECT_NE(engine->aggregateUID(), firstUID);
    // Two taps, not four: the second start removed the first start's taps and aggregate before
    // making its own.
    EXPECT_EQ(machine->tapCount(), 2u);
    EXPECT_EQ(leftoverAggregates(), std::vector<std::string> { engine->aggregateUID() });

    std::vector<std::string> lines;
    const auto log = [&](const std::string& line) { lines.push_back(line); };
    // Adds one monitor on the USB interface while running, which the stop below must remove.
    engine->syncMonitors({ { Uuid::random(), usb, 1.0f, 0, 1, 1 } }, log);
    ASSERT_EQ(engine->monitors().size(), 1u);
    machine->step(5);
    const std::string uid = engine->aggregateUID();
    const auto pairTaps = engine->pairTaps();

    engine->stop();
    EXPECT_FALSE(engine->isRunning());
    // Stop keeps the UID and the pair-to-tap mapping of the last start while removing everything
    // it created.
    EXPECT_EQ(engine->aggregateUID(), uid);
    EXPECT_EQ(engine->pairTaps(), pairTaps);
    EXPECT_EQ(machine->tapCount(), 0u);
    EXPECT_EQ(machine->ioProcCount(), 0u);
    EXPECT_TRUE(leftoverAggregates().empty());
    EXPECT_TRUE(engine->monitors().empty());
    EXPECT_EQ(engine->deliveryLevels().levels, std::vector<float>(8, 0.f));

    lines.clear();
    // While stopped, syncing monitors creates none and logs no lines.
    engine->syncMonitors({ { Uuid::random(), usb, 1.0f, 0, 1, 0 } }, log);
    EXPECT_TRUE(engine->monitors().empty());
    EXPECT_TRUE(lines.empty());
    // A second stop in a row changes nothing and still keeps the UID.
    engine->stop();
    EXPECT_EQ(engine->aggregateUID(), uid);
}
