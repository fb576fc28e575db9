/*
 * Covers the monster probe in three ways. It runs as a child process, and its log text is compared
 * whole. It runs on a stepped machine, where the Monster Channel device's output statistics give
 * the tone's peak, pitch, length and RMS. Its sine renderer is also tested directly. renderCycles
 * feeds the renderer the same buffer cycle after cycle, so phase continuity across calls can be
 * checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "Diagnostics/DebugMonster.h"
#include "Diagnostics/LineLog.h"
#include "Diagnostics/ProbeRun.h"
#include "Platform/Sim/SimulatedMachine.h"

TEST(DebugMonster, PlaysIntoMonsterChannelAndLogsBothDevices)
{
    const ProbeRun run = ProbeRun::run("--monstertest", "fixtures");
    EXPECT_EQ(run.exitStatus, 0);
    // The output is the matching devices first, then the IOProc status, the start status and the
    // microphone device's name.
    EXPECT_EQ(run.text,
        "Monster Channel: 0in/2out uid=Monster-Channel-UID\n"
        "Monster Mic: 2in/0out uid=Monster-Mic-UID\n"
        "ioproc=0\n"
        "start=0 writing 440Hz to Monster Channel\n"
        "mic device=Monster Mic 2ch\n"
        "done");
}

// Every device whose name mentions "monster" is listed, but without "Monster Mic" nothing plays.
TEST(DebugMonster, WithoutTheMicrophoneListsTheDevicesAndDoesNotPlay)
{
    const auto profile = std::filesystem::path(::testing::TempDir()) / "monster-channel-only.json";
    // "monster box" matches by name in lowercase, but it is not the Monster Mic the probe needs.
    std::ofstream(profile) << R"({"devices": [
        {"uid": "Monster-Channel-UID", "name": "Monster Channel", "output": 2},
        {"uid": "box", "name": "monster box", "input": 1},
        {"uid": "spk", "name": "Speakers", "output": 2}
    ]})";
    const ProbeRun run = ProbeRun::run("--monstertest", profile.string());
    // Status 2 and the last line "missing monster devices" are the probe's precondition failure.
    // Nothing is played after them.
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.text,
        "monster box: 1in/0out uid=box\n"
        "Monster Channel: 0in/2out uid=Monster-Channel-UID\n"
        "missing monster devices");
}

// What a listener on "Monster Channel" hears, on a stepped machine whose clock the probe's waits
// advance.
TEST(DebugMonster, MonsterChannelHearsA440HzToneAtHalfScaleForThreeSeconds)
{
    auto machine = installSteppedMachine("fixtures");
    LineLog log(::testing::TempDir() + "/monster-stepped.log");
    const int status = DebugMonster::probe(log, steppedWait(machine));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(log.lines().back(), "done");

    const SimOutputStats heard = machine->outputStats("Monster-Channel-UID");
    EXPECT_NEAR(heard.peak, 0.5, 1e-3);
    EXPECT_NEAR(heard.frequency(), 440, 5);
    // Three seconds at 48 kHz is 144000 frames. Two buffers of slack allow for where the start and
    // stop fall within an I/O cycle.
    EXPECT_NEAR(double(heard.audibleFrames), 3 * 48000, 2 * machine->bufferFrames());
    // A sine with peak 0.5 has an RMS of 0.5/√2, about 0.354.
    EXPECT_NEAR(heard.rms(), 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_EQ(machine->ioProcCount(), 0u);
    EXPECT_FALSE(machine->isDeviceRunning("Monster-Channel-UID"));
}

namespace {

std::vector<float> renderCycles(
    DebugMonster::SineRender& sine, uint32_t channels, uint32_t frames, int cycles)
{
    std::vector<float> all;
    // Interleaved storage holds channels × frames floats. With 2 channels and 512 frames that is
    // 1024 floats, or 4096 bytes.
    std::vector<float> buffer(size_t(channels) * frames);
    AudioBufferList list;
    list.numberBuffers = 1;
    list.buffers[0] = { channels, uint32_t(buffer.size() * 4), buffer.data() };
    for (int c = 0; c < cycles; ++c) {
        sine.render(&list);
        all.insert(all.end(), buffer.begin(), buffer.end());
    }
    return all;
}

}

TEST(DebugMonster, SineIsTheSameOnEveryChannelAndContinuesAcrossCycles)
{
    DebugMonster::SineRender sine;
    // Two cycles of 512 stereo frames give 1024 frames, or 2048 samples.
    const std::vector<float> samples = renderCycles(sine, 2, 512, 2);
    ASSERT_EQ(samples.size(), 2u * 1024);
    for (size_t f = 0; f < 1024; ++f) {
        EXPECT_EQ(samples[2 * f], samples[2 * f + 1]) << f;
        // Each frame f across both cycles matches one unbroken sine, so the phase carries over
        // between render calls. The 2e-4 tolerance absorbs float phase accumulation.
        EXPECT_NEAR(samples[2 * f], 0.5 * std::sin(2 * M_PI * 440 * double(f) / 48000), 2e-4) << f;
    }
    // The stored phase stays wrapped within [0, 2π], and 6.2831855 is 2π as a float.
    EXPECT_GE(sine.phase(), 0.0f);
    EXPECT_LE(sine.phase(), 6.2831855f);
}

TEST(DebugMonster, SineSkipsABufferTooSmallForItsChannels)
{
    DebugMonster::SineRender sine;
    std::vector<float> small(3, 9.0f);
    AudioBufferList list;
    list.numberBuffers = 1;
    // Four channels need 16 bytes per frame, but only 12 bytes are given, so not one frame fits.
    list.buffers[0] = { 4, uint32_t(small.size() * 4), small.data() };
    sine.render(&list);
    // The samples keep their 9.0 and the phase does not advance.
    EXPECT_EQ(small, std::vector<float>(3, 9.0f));
    EXPECT_EQ(sine.phase(), 0.0f);
}
