// Samples flowing through the simulated machine in stepped mode.
#include <gtest/gtest.h>

#include "SimTestSupport.h"

using namespace simtest;

namespace {

// muteBehavior 0 leaves the tapped processes audible.
// SpeakersPlayTheDefaultOutputProcessesUnlessATapMutesThem uses 1 to mute them on their output.
ObjectID makeTap(SimulatedMachine& m, std::vector<ObjectID> processes, bool exclusive, int muteBehavior = 0)
{
    TapDescription d;
    d.processes = std::move(processes);
    d.exclusive = exclusive;
    d.name = "test tap";
    d.muteBehavior = muteBehavior;
    ObjectID tap = 0;
    EXPECT_EQ(m.createProcessTap(d, &tap), 0);
    return tap;
}

// The aggregate is private, with drift on every member. The first sub-device is both master and
// clock; without sub-devices no master is set, as "agg-2" below relies on.
ObjectID makeAggregate(
    SimulatedMachine& m, const std::string& uid, std::vector<std::string> subs, std::vector<ObjectID> taps)
{
    nlohmann::json d = { { "name", uid }, { "uid", uid }, { "private", true }, { "stacked", false },
        { "tapautostart", true } };
    if (!subs.empty()) {
        d["master"] = subs.front();
        d["clock"] = subs.front();
    }
    for (auto& s : subs)
        d["subdevices"].push_back({ { "uid", s }, { "drift", true } });
    for (ObjectID t : taps)
        d["taps"].push_back({ { "uid", *text(m, t, "tuid") }, { "drift", true } });
    ObjectID id = 0;
    EXPECT_EQ(m.createAggregateDevice(d, &id), 0);
    return id;
}

// Creates and starts an IO proc in the constructor and stops and destroys it in the destructor, so
// leaving a scope ends the callback. Each instance is declared after the machine, so it is
// destroyed before the machine.
struct Running {
    SimulatedMachine& m;
    ObjectID device;
    IOProcID proc = 0;
    Running(SimulatedMachine& machine, ObjectID dev, IOBlock block)
        : m(machine)
        , device(dev)
    {
        EXPECT_EQ(m.createIOProc(device, std::move(block), &proc), 0);
        EXPECT_EQ(m.startDevice(device, proc), 0);
    }
    ~Running()
    {
        m.stopDevice(device, proc);
        m.destroyIOProc(device, proc);
    }
};

}

TEST(SimulatedMachineAudio, LoopbackReturnsItsOutputOnItsInputOneCycleLaterSummedOverWriters)
{
    auto m = stepped();
    ObjectID blackhole = m->deviceID("BlackHole2ch_UID");
    std::vector<float> firstSamples;
    InputPeaks reader;
    // Two writers on the same loopback device plus one reader. Their outputs add up: 0.25 + 0.125
    // = 0.375.
    Running a(*m, blackhole, constantOutput(0.25f));
    Running b(*m, blackhole, constantOutput(0.125f));
    Running r(*m, blackhole, [&](const AudioTimeStamp& t, const AudioBufferList* in, AudioBufferList* out) {
        // Records channel 0, frame 0 of each cycle's input before passing the buffers on to the
        // peak recorder.
        firstSamples.push_back(in->buffers[0].data[0]);
        reader.block()(t, in, out);
    });
    m->step(3);
    ASSERT_EQ(firstSamples.size(), 3u);
    EXPECT_EQ(firstSamples[0], 0.0f); // nothing written before the first cycle
    // Cycle 1 hears the sum written in cycle 0, and cycle 2 hears cycle 1's sum.
    EXPECT_FLOAT_EQ(firstSamples[1], 0.375f);
    EXPECT_FLOAT_EQ(firstSamples[2], 0.375f);
}

TEST(SimulatedMachineAudio, TapOnAPlayingProcessCarriesItsSamplesOnlyInsideARunningAggregate)
{
    auto m = stepped();
    ObjectID tunes = m->processObject(501); // a 440 Hz tone at 0.3
    ObjectID tap = makeTap(*m, { tunes }, false);
    auto format = value<StreamDescription>(*m, tap, "sfmt");
    ASSERT_TRUE(format);
    EXPECT_EQ(format->channelsPerFrame, 2u);

    ObjectID agg = makeAggregate(*m, "agg-1", { "BuiltInMicrophoneDevice" }, { tap });
    EXPECT_EQ(channels(*m, agg, Scope::input), 3u); // mic (1) then the tap (2)
    EXPECT_EQ(*value<uint32_t>(*m, agg, "tran"), fourCC("grup"));
    InputPeaks peaks;
    {
        Running run(*m, agg, peaks.block());
        m->step(10);
    }
    // Two input buffers: the microphone's stream and the tap's stereo stream.
    ASSERT_EQ(peaks.buffers, 2u);
    EXPECT_NEAR(peaks.peaks[0], 0.1f, 0.01f); // the microphone's 1 kHz tone
    EXPECT_NEAR(peaks.peaks[1], 0.3f, 0.01f);
    EXPECT_NEAR(peaks.peaks[2], 0.3f, 0.01f);

    // A silent application adds nothing.
    InputPeaks quiet;
    // Process 503 plays nothing. agg-2 has no sub-devices, so its only input is this tap, which
    // gives 2 silent peaks.
    ObjectID silentTap = makeTap(*m, { m->processObject(503) }, false);
    ObjectID agg2 = makeAggregate(*m, "agg-2", {}, { silentTap });
    {
        Running run(*m, agg2, quiet.block());
        m->step(5);
    }
    ASSERT_EQ(quiet.peaks.size(), 2u);
    EXPECT_EQ(quiet.peaks[0], 0.0f);
}

TEST(SimulatedMachineAudio, WholeSystemTapHearsLaterProcessesAndTheProgramUnlessExcluded)
{
    auto m = stepped();
    // Silencing the preset players makes the first 3 steps quiet on both taps.
    for (pid_t pid : { 501, 502 })
        m->setProcessPlaying(pid, false);
    // An empty process list with exclusive set hears every process. Listing only the program
    // itself with exclusive set hears everything but the program.
    ObjectID everything = makeTap(*m, {}, true);
    ObjectID notOwn = makeTap(*m, { m->ownProcessObject() }, true);
    ObjectID agg = makeAggregate(*m, "agg", {}, { everything, notOwn });
    InputPeaks peaks;
    Running run(*m, agg, peaks.block());
    m->step(3);
    EXPECT_EQ(peaks.peaks, std::vector<float>(4, 0.0f));

    SimProcessSpec late;
    late.name = "Late";
    late.playing = true;
    late.signal = SimSignalSpec::tone(300, 0.2f);
    m->addProcess(late);
    // The program writes to the speakers too.
    Running speaker(*m, m->deviceID("BuiltInSpeakerDevice"), constantOutput(0.5f));
    m->step(4);
    // The first tap sums the late tone (0.2) and the program's speaker output (0.5) to 0.7. The
    // second tap leaves the program out and hears only 0.2.
    EXPECT_NEAR(peaks.peaks[0], 0.7f, 0.01f);
    EXPECT_NEAR(peaks.peaks[2], 0.2f, 0.01f);
}

TEST(SimulatedMachineAudio, SpeakersPlayTheDefaultOutputProcessesUnlessATapMutesThem)
{
    auto m = stepped();
    m->setProcessPlaying(502, false);
    m->stepSeconds(1.0);
    auto stats = m->outputStats("BuiltInSpeakerDevice");
    // stepSeconds advances whole cycles: 48128 frames is 94 cycles of 512.
    EXPECT_EQ(stats.frames, 48128u);
    EXPECT_NEAR(stats.peak, 0.3f, 0.01f);
    EXPECT_NEAR(stats.frequency(), 440, 5);
    // The RMS of a sine of amplitude 0.3 is 0.3/√2, about 0.212.
    EXPECT_NEAR(stats.rms(), 0.3 / std::sqrt(2.0), 0.01);

    ObjectID muting = makeTap(*m, { m->processObject(501) }, false, 1);
    EXPECT_TRUE(m->isProcessMuted(501));
    // The statistics are reset so the peak below covers only cycles after the muting tap was
    // created.
    m->resetOutputStats("BuiltInSpeakerDevice");
    m->step(10);
    EXPECT_EQ(m->outputStats("BuiltInSpeakerDevice").peak, 0.0f);

    EXPECT_EQ(m->destroyProcessTap(muting), 0);
    m->step(10);
    EXPECT_NEAR(m->outputStats("BuiltInSpeakerDevice").peak, 0.3f, 0.01f);
}

TEST(SimulatedMachineAudio, AggregateOutputsReachTheSubDevices)
{
    auto m = stepped();
    m->setProcessPlaying(501, false);
    m->setProcessPlaying(502, false);
    ObjectID agg = makeAggregate(*m, "out-agg", { "BuiltInSpeakerDevice", "BlackHole2ch_UID" }, {});
    // Output channels are speakers 2 plus loopback 2. Inputs come from the loopback alone, 2
    // channels.
    EXPECT_EQ(channels(*m, agg, Scope::output), 4u);
    EXPECT_EQ(channels(*m, agg, Scope::input), 2u);
    InputPeaks peaks;
    Running writer(*m, agg, constantOutput(0.4f));
    Running reader(*m, m->deviceID("BlackHole2ch_UID"), peaks.block());
    m->step(3);
    // One write reaches both sub-devices. The loopback's reader gets the aggregate's output back,
    // and the speakers count as running.
    EXPECT_NEAR(m->outputStats("BuiltInSpeakerDevice").peak, 0.4f, 1e-6);
    EXPECT_NEAR(peaks.peaks[0], 0.4f, 1e-6);
    EXPECT_TRUE(m->isDeviceRunning("BuiltInSpeakerDevice"));
    EXPECT_EQ(*value<uint32_t>(*m, agg, "goin"), 1u);
}

TEST(SimulatedMachineAudio, OutputsNobodyWritesToCountTheirSilenceWhilePluggedIn)
{
    auto m = stepped();
    const std::string usb = "USBAudioInterface:0001"; // not the default output: no process plays there
    m->step(10);
    auto stats = m->outputStats(usb);
    // 10 cycles of 512 frames, with 2 samples per frame.
    EXPECT_EQ(stats.frames, 10u * 512);
    EXPECT_EQ(stats.samples, 10u * 512 * 2);
    EXPECT_EQ(stats.audibleFrames, 0u);
    EXPECT_EQ(stats.rms(), 0.0);

    {
        Running writer(*m, m->deviceID(usb), constantOutput(0.5f));
        m->step(2);
        EXPECT_EQ(m->outputStats(usb).lastCyclePeak, 0.5f);
    }
    m->step(3);
    stats = m->outputStats(usb);
    EXPECT_EQ(stats.frames, 15u * 512);
    EXPECT_EQ(stats.audibleFrames, 2u * 512);
    EXPECT_EQ(stats.peak, 0.5f);
    EXPECT_EQ(stats.lastCyclePeak, 0.0f);
    // Two audible cycles out of 15 at 0.5 give RMS sqrt(0.25 · 2/15) = 0.5·sqrt(2/15), about
    // 0.183.
    EXPECT_NEAR(stats.rms(), 0.5 * std::sqrt(2.0 / 15.0), 1e-6);

    // Time away does not count; a reset starts from the cycle it happened in.
    ASSERT_TRUE(m->unplugDevice(usb));
    m->step(5);
    ASSERT_TRUE(m->plugDevice(usb));
    m->step(2);
    // 15 + 2 = 17 cycles; the 5 cycles spent unplugged are not counted.
    EXPECT_EQ(m->outputStats(usb).frames, 17u * 512);
    m->resetOutputStats(usb);
    m->step(1);
    // The reset zeroes the counters, so one step counts one cycle and the peak starts from
    // silence.
    EXPECT_EQ(m->outputStats(usb).frames, 512u);
    EXPECT_EQ(m->outputStats(usb).peak, 0.0f);
}
