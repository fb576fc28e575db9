// What the simulated machine costs the program: the default machine in real-time mode with a
// mixer-like set of running callbacks (a tap aggregate on the loopback sink, a reader of the sink,
// a writer to the speakers), as a fraction of one core; one stepped cycle of the same set against
// the real-time budget of a cycle; and that cycle on machines of 10, 1,000 and 10,000 devices, of
// which the same three run (its cost should not grow with the idle devices).
#include "Platform/Sim/SimulatedMachine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace {

double processSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Starts the callbacks; returns their ids for the caller to stop.
struct Workload {
    SimulatedMachine& m;
    std::vector<std::pair<ObjectID, IOProcID>> procs;
    float sink = 0;

    explicit Workload(SimulatedMachine& machine)
        : m(machine)
    {
        TapDescription everything;
        everything.exclusive = true;
        everything.processes = { m.ownProcessObject() };
        ObjectID tap = 0;
        m.createProcessTap(everything, &tap);
        HwString* uuid = nullptr;
        uint32_t size = sizeof uuid;
        m.getPropertyData(tap, { fourCC("tuid") }, &size, &uuid);
        nlohmann::json d = { { "name", "Bench" }, { "uid", "bench-agg" }, { "private", true },
            { "master", "BlackHole2ch_UID" },
            { "subdevices", { { { "uid", "BlackHole2ch_UID" }, { "drift", true } } } },
            { "taps", { { { "uid", uuid->text }, { "drift", true } } } }, { "tapautostart", true } };
        HardwareLayer::releaseString(uuid);
        ObjectID agg = 0;
        m.createAggregateDevice(d, &agg);
        // Mixer-like: copy the tap's stereo into the sink's first two channels.
        add(agg, [](const AudioTimeStamp&, const AudioBufferList* in, AudioBufferList* out) {
            if (in->numberBuffers < 2 || out->numberBuffers < 1)
                return;
            const AudioBuffer& tapIn = in->buffers[1];
            AudioBuffer& sinkOut = out->buffers[0];
            const uint32_t n = std::min(tapIn.dataByteSize, sinkOut.dataByteSize) / 4;
            for (uint32_t i = 0; i < n; ++i)
                sinkOut.data[i] = tapIn.data[i] * 0.8f;
        });
        add(m.deviceID("BlackHole2ch_UID"),
            [this](const AudioTimeStamp&, const AudioBufferList* in, AudioBufferList*) {
                float peak = 0;
                for (uint32_t i = 0; i < in->buffers[0].dataByteSize / 4; ++i)
                    peak = std::max(peak, std::abs(in->buffers[0].data[i]));
                sink = peak;
            });
        add(m.deviceID("BuiltInSpeakerDevice"),
            [](const AudioTimeStamp&, const AudioBufferList*, AudioBufferList* out) {
                for (uint32_t i = 0; i < out->buffers[0].dataByteSize / 4; ++i)
                    out->buffers[0].data[i] = 0.1f;
            });
    }

    void add(ObjectID device, IOBlock block)
    {
        IOProcID id = 0;
        m.createIOProc(device, std::move(block), &id);
        m.startDevice(device, id);
        procs.push_back({ device, id });
    }

    ~Workload()
    {
        for (auto [device, id] : procs)
            m.destroyIOProc(device, id);
    }
};

void realTimeMachine(benchmark::State& state)
{
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        SimulatedMachine m(*SimProfile::builtin("default"), SimClockMode::realTime);
        Workload work(m);
        const double cpu0 = processSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        cpu += processSeconds() - cpu0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    }
    state.counters["core_fraction"] = cpu / wall;
    std::printf("simulated machine, default profile, 3 running callbacks, real time: %.2f%% of one core\n",
        100.0 * cpu / wall);
}

void steppedCycle(benchmark::State& state)
{
    SimulatedMachine m(*SimProfile::builtin("default"), SimClockMode::stepped);
    Workload work(m);
    const double cpu0 = processSeconds();
    for (auto _ : state)
        m.step(1);
    // CPU time of one cycle against the cycle's duration in real time.
    const double perCycle = (processSeconds() - cpu0) / double(state.iterations());
    state.counters["budget_fraction"] = perCycle / (double(m.bufferFrames()) / m.sampleRate());
}


// The default machine plus idle two-channel outputs, `devices` in all.
SimProfile machineOf(int64_t devices)
{
    SimProfile profile = *SimProfile::builtin("default");
    for (int64_t i = int64_t(profile.devices.size()); i < devices; ++i) {
        SimDeviceSpec idle;
        idle.uid = "idle-" + std::to_string(i);
        idle.name = "Idle " + std::to_string(i);
        idle.outputStreams = { 2 };
        profile.devices.push_back(idle);
    }
    return profile;
}

void steppedCycleAmongIdleDevices(benchmark::State& state)
{
    SimulatedMachine m(machineOf(state.range(0)), SimClockMode::stepped);
    Workload work(m);
    for (auto _ : state)
        m.step(1);
    state.counters["devices"] = double(state.range(0));
}

}

BENCHMARK(realTimeMachine)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(steppedCycle)->Unit(benchmark::kMicrosecond);
BENCHMARK(steppedCycleAmongIdleDevices)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
