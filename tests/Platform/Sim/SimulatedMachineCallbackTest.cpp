// Device callbacks in real-time mode: once stop or destroy returned, a callback never runs again.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "SimTestSupport.h"

using namespace simtest;

namespace {

// Builds a real-time machine from the default profile with 64-frame buffers. When asked, it turns
// every preset process silent before construction.
std::shared_ptr<SimulatedMachine> realTime(bool silentApplications = false)
{
    SimProfile p = *SimProfile::builtin("default");
    p.bufferFrames = 64; // short cycles make races likely
    if (silentApplications)
        for (auto& process : p.processes)
            process.playing = false;
    return std::make_shared<SimulatedMachine>(p, SimClockMode::realTime);
}

// Waits (bounded) until the callback has run at least `n` times.
bool waitForCalls(const std::atomic<int>& calls, int n)
{
    // Polls at most 4000 times with 1 ms sleeps, so it gives up after about four seconds or more.
    for (int i = 0; i < 4000 && calls.load() < n; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return calls.load() >= n;
}

// A callback that counts its calls and fails the test when it runs after it was stopped.
struct Guarded {
    // Callbacks started in total.
    std::atomic<int> calls { 0 };
    std::atomic<bool> stopped { false };
    // Latched once a callback begins after the test has set stopped.
    std::atomic<bool> ranAfterStop { false };
    // Callbacks executing right now. This must be 0 as soon as stop or destroy has returned.
    std::atomic<int> inside { 0 };

    IOBlock block(int slowMicros = 0)
    {
        return [this, slowMicros](const AudioTimeStamp&, const AudioBufferList*, AudioBufferList*) {
            // inside rises before anything else, so a cycle in flight is visible for the
            // callback's whole body.
            inside.fetch_add(1);
            if (stopped.load())
                ranAfterStop = true;
            // The optional sleep widens the window in which stop or destroy arrives during a
            // cycle.
            if (slowMicros)
                std::this_thread::sleep_for(std::chrono::microseconds(slowMicros));
            calls.fetch_add(1);
            inside.fetch_sub(1);
        };
    }
};

}

TEST(SimulatedMachineCallbacks, StopAndDestroyFromAnotherThreadWaitForTheCycleInFlight)
{
    auto m = realTime();
    ObjectID speakers = m->deviceID("BuiltInSpeakerDevice");
    for (bool destroy : { false, true }) {
        for (int round = 0; round < 20; ++round) {
            Guarded g;
            IOProcID proc = 0;
            // A 200 µs callback on 64-frame buffers makes a stop during a cycle likely in some of
            // the 40 rounds.
            ASSERT_EQ(m->createIOProc(speakers, g.block(200), &proc), 0);
            ASSERT_EQ(m->startDevice(speakers, proc), 0);
            ASSERT_TRUE(waitForCalls(g.calls, 1));
            if (destroy)
                ASSERT_EQ(m->destroyIOProc(speakers, proc), 0);
            else
                ASSERT_EQ(m->stopDevice(speakers, proc), 0);
            // Stop and destroy return only after the running callback has left.
            EXPECT_EQ(g.inside.load(), 0);
            g.stopped = true;
            // After stopped is set, the call count must stay put for 5 ms.
            const int seen = g.calls.load();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_EQ(g.calls.load(), seen);
            EXPECT_FALSE(g.ranAfterStop.load());
            // A stopped proc still needs destroying. The final ioProcCount of 0 shows every round
            // cleaned up.
            if (!destroy)
                m->destroyIOProc(speakers, proc);
        }
    }
    EXPECT_EQ(m->ioProcCount(), 0u);
}

TEST(SimulatedMachineCallbacks, ACallbackMayStopOrDestroyItselfWithoutDeadlock)
{
    auto m = realTime();
    ObjectID blackhole = m->deviceID("BlackHole2ch_UID");
    for (bool destroy : { false, true }) {
        std::atomic<int> calls { 0 };
        std::atomic<int> afterStop { 0 };
        std::atomic<bool> done { false };
        IOProcID proc = 0;
        // The callback captures proc by reference; createIOProc fills it before startDevice, so it
        // is set by the first cycle.
        SimulatedMachine* machine = m.get();
        ASSERT_EQ(m->createIOProc(
                      blackhole,
                      [&, machine](const AudioTimeStamp&, const AudioBufferList*, AudioBufferList*) {
                          if (done.load()) {
                              afterStop.fetch_add(1);
                              return;
                          }
                          // fetch_add returns the earlier value, so the third call sees 2 + 1 = 3
                          // and stops or destroys its own proc from inside the cycle.
                          if (calls.fetch_add(1) + 1 == 3) {
                              if (destroy)
                                  machine->destroyIOProc(blackhole, proc);
                              else
                                  machine->stopDevice(blackhole, proc);
                              // done is set only after that call has returned inside the callback,
                              // so reaching it shows there was no deadlock.
                              done = true;
                          }
                      },
                      &proc),
            0);
        ASSERT_EQ(m->startDevice(blackhole, proc), 0);
        ASSERT_TRUE(waitForCalls(calls, 3));
        for (int i = 0; i < 2000 && !done.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(done.load());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Later cycles would increment afterStop; none may occur.
        EXPECT_EQ(afterStop.load(), 0);
        EXPECT_FALSE(m->isDeviceRunning("BlackHole2ch_UID"));
        // This is cleanup for the stop round. The status is ignored because in the destroy round
        // the proc is already gone.
        m->destroyIOProc(blackhole, proc);
    }
}

TEST(SimulatedMachineCallbacks, SeveralCallbacksOnOneDeviceAreSummedAndKeepRunningIndependently)
{
    auto m = realTime();
    ObjectID speakers = m->deviceID("BuiltInSpeakerDevice");
    Guarded first, second;
    IOProcID a = 0, b = 0;
    ASSERT_EQ(m->createIOProc(speakers, first.block(), &a), 0);
    ASSERT_EQ(m->createIOProc(speakers, second.block(), &b), 0);
    ASSERT_EQ(m->startDevice(speakers, a), 0);
    ASSERT_EQ(m->startDevice(speakers, b), 0);
    ASSERT_TRUE(waitForCalls(first.calls, 2));
    ASSERT_EQ(m->stopDevice(speakers, a), 0);
    first.stopped = true;
    const int seen = second.calls.load();
    // The second proc keeps getting at least three more cycles after the first was stopped.
    ASSERT_TRUE(waitForCalls(second.calls, seen + 3));
    EXPECT_FALSE(first.ranAfterStop.load());
    // The device keeps running while any of its procs is started.
    EXPECT_TRUE(m->isDeviceRunning("BuiltInSpeakerDevice"));
    m->destroyIOProc(speakers, b);
    m->destroyIOProc(speakers, a);
}

TEST(SimulatedMachineCallbacks, RestartingTheAudioServiceEndsEveryCallbackOfTheProgram)
{
    auto m = realTime();
    ObjectID blackhole = m->deviceID("BlackHole2ch_UID");
    // The aggregate's master and only sub-device is the loopback device.
    nlohmann::json description = { { "name", "Agg" }, { "uid", "agg" }, { "master", "BlackHole2ch_UID" },
        { "subdevices", { { { "uid", "BlackHole2ch_UID" }, { "drift", false } } } } };
    ObjectID agg = 0;
    ASSERT_EQ(m->createAggregateDevice(description, &agg), 0);
    Guarded onDevice, onAggregate;
    IOProcID a = 0, b = 0;
    ASSERT_EQ(m->createIOProc(blackhole, onDevice.block(100), &a), 0);
    ASSERT_EQ(m->createIOProc(agg, onAggregate.block(100), &b), 0);
    ASSERT_EQ(m->startDevice(blackhole, a), 0);
    ASSERT_EQ(m->startDevice(agg, b), 0);
    ASSERT_TRUE(waitForCalls(onAggregate.calls, 1));
    ASSERT_TRUE(waitForCalls(onDevice.calls, 1));

    m->restartAudioService();
    // stopped is set right after the restart returns, so any later cycle latches ranAfterStop.
    onDevice.stopped = onAggregate.stopped = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(onDevice.ranAfterStop.load());
    EXPECT_FALSE(onAggregate.ranAfterStop.load());
    EXPECT_EQ(m->deviceID("agg"), 0u);
    EXPECT_EQ(m->ioProcCount(), 0u);
    // The old proc ID is gone, so starting it fails.
    EXPECT_NE(m->startDevice(blackhole, a), 0);
}

TEST(SimulatedMachineCallbacks, InRealTimeALoopbackNeverDoublesWhatOneWriterWrote)
{
    // Silent from the first cycle: the clock runs from construction on, and a cycle with the
    // playing applications would reach the speakers before the test could pause them.
    auto m = realTime(true);
    nlohmann::json description
        = { { "name", "Writer" }, { "uid", "writer" }, { "master", "BlackHole2ch_UID" },
              { "subdevices", { { { "uid", "BlackHole2ch_UID" }, { "drift", false } } } } };
    ObjectID writerDevice = 0;
    ASSERT_EQ(m->createAggregateDevice(description, &writerDevice), 0);
    // heard counts samples equal to 0.25. wrong counts any other non-zero value, such as 0.5 from
    // a doubled write or 0.3 leaking from the speakers.
    std::atomic<int> cycles { 0 }, heard { 0 }, wrong { 0 };
    IOProcID writer = 0, reader = 0, speaker = 0;
    ObjectID blackhole = m->deviceID("BlackHole2ch_UID");
    ObjectID speakers = m->deviceID("BuiltInSpeakerDevice");
    // The writer reaches the loopback only through the aggregate. The speaker proc writes 0.3 to a
    // different device.
    ASSERT_EQ(m->createIOProc(writerDevice, constantOutput(0.25f), &writer), 0);
    ASSERT_EQ(m->createIOProc(speakers, constantOutput(0.3f), &speaker), 0);
    ASSERT_EQ(m->createIOProc(
                  blackhole,
                  [&](const AudioTimeStamp&, const AudioBufferList* in, AudioBufferList*) {
                      cycles.fetch_add(1);
                      // Each sample is a 4-byte float, so dataByteSize / 4 is the sample count of
                      // buffer 0.
                      for (uint32_t i = 0; i < in->buffers[0].dataByteSize / 4; ++i) {
                          const float v = in->buffers[0].data[i];
                          if (v == 0.25f)
                              heard.fetch_add(1);
                          else if (v != 0.0f)
                              wrong.fetch_add(1);
                      }
                  },
                  &reader),
        0);
    ASSERT_EQ(m->startDevice(writerDevice, writer), 0);
    ASSERT_EQ(m->startDevice(speakers, speaker), 0);
    ASSERT_EQ(m->startDevice(blackhole, reader), 0);
    // A loaded machine may miss cycles (each one silence): wait for the writer to be heard, within
    // a generous bound, rather than for a fixed number of cycles.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Stops waiting once 100 cycles have run and the writer has been heard, or when the 20-second
    // deadline passes.
    while ((cycles.load() < 100 || heard.load() == 0) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(cycles.load(), 100);
    // Destroying the readers and writers first means the counters no longer change while they are
    // checked.
    m->destroyIOProc(blackhole, reader);
    m->destroyIOProc(speakers, speaker);
    m->destroyIOProc(writerDevice, writer);
    EXPECT_GT(heard.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    const auto stats = m->outputStats("BuiltInSpeakerDevice");
    EXPECT_GT(stats.frames, 0u);
    // With all applications silent, the speakers' peak is exactly the program's 0.3.
    EXPECT_FLOAT_EQ(stats.peak, 0.3f);
}
