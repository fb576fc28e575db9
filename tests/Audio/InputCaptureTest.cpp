/*
 * Drives InputCapture against a simulated machine whose input devices play a tone or a constant
 * stereo WAV, and checks what lands in the capture's ring. A mono signal must appear on both
 * sides, and only the first two channels of the first buffer may arrive. Cycles too long for the
 * scratch are dropped whole, and a placeholder stays silent without a device. Failed starts throw
 * a CAError and leave nothing running, and stopping or destroying releases the callback. Most
 * tests move the clock by hand; one reads while a real-time device thread writes.
 */
#include "Audio/InputCapture.h"

#include "Audio/CAError.h"
#include "Platform/Sim/SimSignal.h"
#include "Platform/Sim/SimulatedMachine.h"
#include "SteppedMachine.h"
#include "StereoWav.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace fs = std::filesystem;

namespace {
constexpr float toneAmplitude = 0.5f;
constexpr double toneFrequency = 1000; // a period of exactly 48 frames at 48 kHz

// Builds a USB-typed device that uses the UID as its name too, has the given input stream channel
// counts and no output streams, and feeds them the given signal.
SimDeviceSpec inputDevice(const std::string& uid, std::vector<uint32_t> streams, SimSignalSpec signal)
{
    SimDeviceSpec spec = audiotest::deviceSpec(uid, uid, std::move(streams), {}, fourCC("usb "));
    spec.inputSignal = std::move(signal);
    return spec;
}

// A stereo WAV of constant left and right values, long enough for every test here.
fs::path constantStereoFile(float left, float right)
{
    // Each call rewrites the same temporary path, so the file holds whatever values the latest
    // call asked for.
    return writeStereoWav(fs::temp_directory_path() / "constant-stereo.wav", 48000, [=](int) {
        return std::pair { left, right };
    });
}

class InputCaptureTest : public ::testing::Test {
protected:
    // Every test starts with 512-frame buffers and a clock that moves only when stepped; tests
    // that need something else install again over it.
    void SetUp() override { install(512, SimClockMode::stepped); }
    void TearDown() override { installHardware(nullptr); }

    void install(uint32_t bufferFrames, SimClockMode mode)
    {
        SimProfile profile;
        profile.name = "capture";
        profile.bufferFrames = bufferFrames;
        // The speakers serve only as the default output; the inputs are a mono microphone playing
        // the tone, a four-channel interface with one buffer and an interface with two mono
        // buffers, both of the last two playing the constant WAV.
        profile.devices = { audiotest::deviceSpec("speakers", "Speakers", {}, { 2 }),
            inputDevice("mic-mono", { 1 }, SimSignalSpec::tone(toneFrequency, toneAmplitude)),
            inputDevice("iface-4", { 4 }, SimSignalSpec::wav(constantStereoFile(0.5f, -0.25f), 1.0f)),
            inputDevice(
                "iface-split", { 1, 1 }, SimSignalSpec::wav(constantStereoFile(0.5f, -0.25f), 1.0f)) };
        profile.defaultOutput = "speakers";
        // Kept so tests can look up devices, step the clock, unplug devices and inject failures.
        machine = std::make_shared<SimulatedMachine>(profile, mode);
        SimulatedMachine::install(machine);
    }

    // The newest frames of the capture's ring; empty when fewer were ever written.
    static std::vector<float> newest(InputCapture& capture, int frames)
    {
        // Two interleaved floats per frame, left then right.
        std::vector<float> out(size_t(frames) * 2);
        // read reports how many frames it got; anything short of the request counts as nothing, so
        // a test never sees a partly filled answer.
        if (capture.ring.read(out.data(), frames) != frames)
            return {};
        return out;
    }

    std::shared_ptr<SimulatedMachine> machine;
};

// Whether the samples are the tone at some phase, the same sample on both sides.
bool isMonoTone(const std::vector<float>& stereo)
{
    const size_t frames = stereo.size() / 2;
    SimSignal tone(SimSignalSpec::tone(toneFrequency, toneAmplitude));
    std::vector<float> expected(frames);
    // The captured window can start anywhere in the tone's period, so each of the 48 phases is
    // tried; the samples pass if one phase matches every left sample within 1e-5 and every right
    // sample equals its left exactly.
    for (uint64_t phase = 0; phase < 48; ++phase) {
        // The buffer is zeroed before each phase because addTo adds into what is already there.
        std::fill(expected.begin(), expected.end(), 0.0f);
        tone.addTo(expected.data(), 1, phase, uint32_t(frames), 48000);
        bool same = true;
        for (size_t f = 0; f < frames && same; ++f)
            same = std::fabs(stereo[2 * f] - expected[f]) < 1e-5f && stereo[2 * f + 1] == stereo[2 * f];
        if (same)
            return true;
    }
    return false;
}

bool everyFrameIs(const std::vector<float>& stereo, float left, float right)
{
    for (size_t f = 0; f < stereo.size() / 2; ++f) {
        if (std::fabs(stereo[2 * f] - left) > 1e-3f || std::fabs(stereo[2 * f + 1] - right) > 1e-3f)
            return false;
    }
    // An empty list is no match, so a ring that gave nothing fails the check instead of passing
    // vacuously.
    return !stereo.empty();
}
}

TEST_F(InputCaptureTest, MonoMicrophoneFillsTheRingWithItsSignalOnBothSides)
{
    InputCapture capture("input:mic-mono", "mic-mono");
    capture.start();
    // start looks up the device, creates the IOProc and starts the device; all three are checked
    // before the clock moves.
    EXPECT_EQ(capture.devID, machine->deviceID("mic-mono"));
    ASSERT_TRUE(capture.procID);
    EXPECT_TRUE(machine->isDeviceRunning("mic-mono"));

    // Before any step nothing has been written, so not even 512 frames can be read yet.
    EXPECT_TRUE(newest(capture, 512).empty());
    machine->step(10);
    // After ten steps at least 4096 frames must be readable, and they must be the tone with equal
    // sides.
    const auto frames = newest(capture, 4096);
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(isMonoTone(frames));
}

TEST_F(InputCaptureTest, OnlyTheFirstTwoChannelsOfTheFirstBufferArrive)
{
    // Four channels in one buffer: left 0.5, right -0.25, then two silent channels.
    InputCapture four("input:iface-4", "iface-4");
    four.start();
    // Two mono buffers: only the first one counts, on both sides.
    InputCapture split("input:iface-split", "iface-split");
    split.start();
    machine->step(4);
    EXPECT_TRUE(everyFrameIs(newest(four, 2048), 0.5f, -0.25f));
    const auto splitFrames = newest(split, 2048);
    ASSERT_FALSE(splitFrames.empty());
    // The first mono buffer goes to both sides; its value is not pinned, only that every frame
    // carries the same value on both sides.
    EXPECT_EQ(splitFrames[0], splitFrames[1]);
    EXPECT_TRUE(everyFrameIs(splitFrames, splitFrames[0], splitFrames[0]));
}

TEST_F(InputCaptureTest, CyclesLongerThanTheScratchAreDroppedWhole)
{
    // 8192-frame cycles are more than the capture's scratch holds, so each is dropped entirely and
    // after three steps not even one frame can be read.
    install(8192, SimClockMode::stepped);
    InputCapture capture("input:mic-mono", "mic-mono");
    capture.start();
    machine->step(3);
    EXPECT_TRUE(newest(capture, 1).empty());
}

TEST_F(InputCaptureTest, PlaceholderStaysSilentAndNeedsNoDevice)
{
    {
        // A "__none__" key with an empty UID makes a placeholder: no device is looked up and no
        // IOProc is created.
        InputCapture placeholder("__none__0", "");
        EXPECT_EQ(placeholder.devID, kUnknownObject);
        EXPECT_FALSE(placeholder.procID);
        machine->step(2);
        // out starts at 1.0 so the test shows that read writes zeros over it while reporting 0
        // frames.
        std::vector<float> out(2 * 512, 1.0f);
        EXPECT_EQ(placeholder.ring.read(out.data(), 512), 0);
        EXPECT_EQ(out, std::vector<float>(2 * 512, 0.0f));
    }
    // The placeholder is gone and the machine still has no IOProc, so it neither made nor left
    // one.
    EXPECT_EQ(machine->ioProcCount(), 0u);
}

TEST_F(InputCaptureTest, FailedStartsThrowAndLeaveNothingRunning)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string description;
    };
    // Each case pairs a way of making start fail with the exact description the thrown CAError
    // must carry, including the failing status where a call was refused.
    const Case cases[] = {
        { "unplugged", [&] { machine->unplugDevice("mic-mono"); }, "输入设备不存在" },
        { "callback refused",
            [&] {
                machine->injectFailure({ SimFailure::Operation::createIOProc, HwStatus::unspecified });
            },
            "创建输入 IOProc 失败（OSStatus 2003329396 what）" },
        { "device start refused",
            [&] {
                machine->injectFailure({ SimFailure::Operation::startDevice, HwStatus::illegalOperation });
            },
            "启动输入设备 失败（OSStatus 1852797029 nope）" },
    };
    for (const Case& c : cases) {
        // A fresh machine per case clears the unplugged device or injected failure of the case
        // before.
        install(512, SimClockMode::stepped);
        c.arrange();
        InputCapture capture("input:mic-mono", "mic-mono");
        try {
            capture.start();
            // Reached only if start returned without throwing.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const CAError& error) {
            EXPECT_EQ(error.description(), c.description) << c.name;
        }
        // Whichever step failed, the capture holds no IOProc, none is registered and the device is
        // stopped.
        EXPECT_FALSE(capture.procID) << c.name;
        EXPECT_EQ(machine->ioProcCount(), 0u) << c.name;
        EXPECT_FALSE(machine->isDeviceRunning("mic-mono")) << c.name;
    }
}

TEST_F(InputCaptureTest, StoppingOrDestroyingReleasesTheCallback)
{
    {
        auto capture = std::make_unique<InputCapture>("input:mic-mono", "mic-mono");
        capture->start();
        machine->step(1);
        // stop resets devID to kUnknownObject and clears procID; the second stop below runs on an
        // already stopped capture.
        capture->stop();
        EXPECT_EQ(capture->devID, kUnknownObject);
        EXPECT_FALSE(capture->procID);
        EXPECT_EQ(machine->ioProcCount(), 0u);
        capture->stop();

        capture->start(); // a stopped capture can start again
        machine->step(1);
        EXPECT_EQ(machine->ioProcCount(), 1u);
        capture->start(); // and a second start does not leave the first callback behind
        EXPECT_EQ(machine->ioProcCount(), 1u);
    }
    // Destroyed while running: the callback is gone before the ring and scratch are.
    EXPECT_EQ(machine->ioProcCount(), 0u);
    EXPECT_FALSE(machine->isDeviceRunning("mic-mono"));
    // These steps would drive any callback still registered; with none left they touch nothing of
    // the destroyed capture.
    machine->step(5);
}

TEST_F(InputCaptureTest, RealTimeDeviceThreadFeedsTheRingWhileItIsRead)
{
    // With the real-time clock the device thread runs the callback by itself, so the reads below
    // race with its writes.
    install(512, SimClockMode::realTime);
    InputCapture capture("input:mic-mono", "mic-mono");
    capture.start();
    std::vector<float> frames;
    // The deadline ends the loop if the device thread stalls; reads then stays below 20 and the
    // test fails instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int reads = 0;
    // Read while the device thread writes, until enough different cycles have gone by.
    while (reads < 20 && std::chrono::steady_clock::now() < deadline) {
        auto now = newest(capture, 512);
        // Only a window different from the last one counts, so the 20 reads are 20 distinct ring
        // states, and each must still be a whole tone with equal sides.
        if (!now.empty() && now != frames) {
            EXPECT_TRUE(isMonoTone(now));
            frames = std::move(now);
            ++reads;
        }
        std::this_thread::yield();
    }
    EXPECT_EQ(reads, 20);
    capture.stop();
}
