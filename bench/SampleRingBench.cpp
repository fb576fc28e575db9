// One real-time cycle through a ring (write, then read of the newest frames, as a capture and the
// mixer do) against two plain copies of the same size, so the ring's lock and wrap bookkeeping
// show as a ratio of the two timings.
#include "Audio/SampleRing.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {
constexpr int capacity = 24000;

void ringCycle(benchmark::State& state)
{
    const int frames = int(state.range(0));
    SampleRing ring(2, capacity);
    std::vector<float> in(size_t(frames) * 2, 0.25f), out(in.size());
    for (auto _ : state) {
        ring.write(in.data(), frames);
        benchmark::DoNotOptimize(ring.read(out.data(), frames));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

void plainCopies(benchmark::State& state)
{
    const int frames = int(state.range(0));
    std::vector<float> in(size_t(frames) * 2, 0.25f), middle(size_t(capacity) * 2), out(in.size());
    size_t at = 0;
    for (auto _ : state) {
        // Same amount of data moved, without the lock or the wrap.
        if (at + in.size() > middle.size())
            at = 0;
        std::memcpy(middle.data() + at, in.data(), in.size() * sizeof(float));
        std::memcpy(out.data(), middle.data() + at, out.size() * sizeof(float));
        at += in.size();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

// The recorder's side: consume in 8,192-frame chunks what 512-frame cycles delivered.
void recorderDrain(benchmark::State& state)
{
    SampleRing ring(2, 96000);
    std::vector<float> cycle(512 * 2, 0.25f), chunk(8192 * 2);
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i)
            ring.write(cycle.data(), 512);
        benchmark::DoNotOptimize(ring.consume(chunk.data(), 8192));
    }
    state.SetItemsProcessed(state.iterations() * 8192);
}
}

BENCHMARK(ringCycle)->Arg(128)->Arg(512)->Arg(4096);
BENCHMARK(plainCopies)->Arg(128)->Arg(512)->Arg(4096);
BENCHMARK(recorderDrain);
// Prints every run as usual, then the ring/plain ratio of each size.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char* size : { "128", "512", "4096" }) {
            const double ring = times_[std::string("ringCycle/") + size];
            const double plain = times_[std::string("plainCopies/") + size];
            if (plain > 0)
                std::printf("ring cycle / plain copies, %s frames: %.2f\n", size, ring / plain);
        }
    }

private:
    std::map<std::string, double> times_;
};

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
