// The mixer cycle against a plain loop that sums the same links with a fixed gain into the same
// outputs, on prepared buffers. Prints the cycle/plain time ratio of each case and the number of
// allocations the cycle made while it was timed.
#include "Audio/InputCapture.h"
#include "Audio/MixerCallback.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {
// Program-wide count of calls to the replaced operator new; BM_MixerCycle reports how much it grew
// across the timed loop.
std::atomic<long> allocations { 0 };
}

// Counts every allocation of the program; the cycle's share must stay 0.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size)
{
    // The count is taken before malloc, so a failed allocation is still counted. A zero-byte
    // request is given 1 byte so that every successful call returns a distinct non-null pointer.
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Memory from the replaced operator new comes from malloc, so both delete forms return it with
// std::free.
void operator delete(void* p) noexcept
{
    std::free(p);
}
// The sized form ignores the size, since free needs none.
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

namespace {
constexpr int pairs = 4;
constexpr int sinkChannels = 2 * pairs;
// Used both as every set mixer target gain and as the plain loop's factor, so both paths scale the
// links alike.
constexpr float plainGain = 0.8f;

// Buffers of one case: the sink's own input stream, then one stereo tap stream per link; link i
// feeds pair (i / 2) % 4, side i % 2, from source i.
struct Case {
    int links;
    int frames;
    std::vector<std::vector<float>> streams;
    std::vector<uint8_t> inputStorage;
    std::vector<float> output;
    AudioBufferList* input = nullptr;
    // input and outputList point into inputStorage and outputStorage, and the buffers point into
    // streams and output. None of these vectors may be resized after construction.
    std::vector<uint8_t> outputStorage;
    AudioBufferList* outputList = nullptr;

    Case(int links, int frames)
        : links(links)
        , frames(frames)
    {
        // A fixed seed gives both benchmarks and every run the same samples.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> sample(-0.2f, 0.2f);
        // Stream 0 is the sink's own 8-channel input, left at zero. It is frames * 8 floats.
        streams.emplace_back(size_t(frames) * sinkChannels, 0.0f);
        for (int i = 0; i < links; ++i) {
            streams.emplace_back(size_t(frames) * 2);
            for (float& s : streams.back())
                s = sample(random);
        }
        // Room for the list header plus one AudioBuffer per stream. With 8 links that is 9
        // buffers.
        inputStorage.resize(audioBufferListSize(uint32_t(streams.size())));
        input = reinterpret_cast<AudioBufferList*>(inputStorage.data());
        input->numberBuffers = uint32_t(streams.size());
        // Byte sizes are floats * 4. A 512-frame tap stream holds 1024 floats, which is 4096
        // bytes.
        for (size_t s = 0; s < streams.size(); ++s)
            input->buffers[s] = AudioBuffer { s == 0 ? uint32_t(sinkChannels) : 2u,
                uint32_t(streams[s].size() * sizeof(float)), streams[s].data() };
        output.resize(size_t(frames) * sinkChannels);
        outputStorage.resize(audioBufferListSize(1));
        outputList = reinterpret_cast<AudioBufferList*>(outputStorage.data());
        outputList->numberBuffers = 1;
        outputList->buffers[0]
            = AudioBuffer { uint32_t(sinkChannels), uint32_t(output.size() * sizeof(float)), output.data() };
    }

    // Link 9 gives (9 / 2) % 4 = 0, and sideOf gives 1, so it lands on pair 0, right. With 32
    // links each side of each pair receives 4 links.
    int pairOf(int link) const { return (link / 2) % pairs; }
    int sideOf(int link) const { return link % 2; }

    MixerSetup setup(InputCapture* placeholder) const
    {
        MixerSetup setup;
        setup.left.resize(pairs);
        setup.right.resize(pairs);
        for (int i = 0; i < links; ++i) {
            // Stream ids start at 1 because stream 0 is the sink's input. Link i reads channel i %
            // 2 of its tap, as plainMix does.
            setup.tapStreams.push_back(i + 1);
            setup.tapRank.push_back(i);
            auto& plan = sideOf(i) == 0 ? setup.left[pairOf(i)] : setup.right[pairOf(i)];
            plan.push_back(MixLink::tap(i, i % 2));
        }
        setup.inputUnits.push_back(placeholder);
        return setup;
    }

    // What a mixer without gains, smoothing, clipping or meters would do.
    void plainMix()
    {
        // The loop below accumulates, so the output is zeroed on every call.
        std::fill(output.begin(), output.end(), 0.0f);
        // Link 3 at frame 10 adds 0.8 * streams[4][21] to output[10 * 8 + 2 * 1 + 1], which is
        // output[83].
        for (int f = 0; f < frames; ++f)
            for (int i = 0; i < links; ++i)
                output[size_t(f) * sinkChannels + 2 * pairOf(i) + sideOf(i)]
                    += plainGain * streams[i + 1][size_t(f) * 2 + i % 2];
    }
};

// Time per iteration keyed by run name, such as "BM_MixerCycle/8/512". RatioReporter fills it and
// main reads it.
std::map<std::string, double> timings;

void BM_MixerCycle(benchmark::State& state)
{
    Case c(int(state.range(0)), int(state.range(1)));
    MixerShared shared;
    // Only the first min(links, gainSlots) targets are set to the plain gain.
    for (int j = 0; j < c.links && j < MixerLimits::gainSlots; ++j)
        shared.targetGains[j].store(plainGain);
    std::array<float, MixerLimits::gainSlots> current;
    current.fill(1.0f);
    // The callback receives these as its starting gains. Copying the targets means the timed
    // cycles have no ramp to run.
    for (int j = 0; j < MixerLimits::gainSlots; ++j)
        current[j] = shared.targetGains[j].load();
    // Its only use here is as the setup's single entry in inputUnits.
    InputCapture placeholder("__none__0", "");
    MixerCallback callback(shared, c.setup(&placeholder), current);
    callback(c.input, c.outputList); // gains start at their targets: this is the steady state

    // Taken after construction and the warm-up call, so only allocations made during the timed
    // loop count. Anything the benchmark library allocates there counts as well.
    const long before = allocations.load();
    for (auto _ : state) {
        callback(c.input, c.outputList);
        benchmark::DoNotOptimize(c.output.data());
        benchmark::ClobberMemory();
    }
    state.counters["allocations"] = double(allocations.load() - before);
    // One item is one frame, so the reported rate is frames per second.
    state.SetItemsProcessed(state.iterations() * c.frames);
}

void BM_PlainLoop(benchmark::State& state)
{
    Case c(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        c.plainMix();
        benchmark::DoNotOptimize(c.output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * c.frames);
}

// This registers 9 argument pairs. main's loops must list the same values to find their timings.
void cases(benchmark::internal::Benchmark* b)
{
    for (int links : { 1, 8, 32 })
        for (int frames : { 128, 512, 4096 })
            b->Args({ links, frames });
}

BENCHMARK(BM_MixerCycle)->Apply(cases);
BENCHMARK(BM_PlainLoop)->Apply(cases);

// Keeps each case's time per iteration so that main can print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions: the median, or else the fastest repetition.
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // run_name leaves out the aggregate suffix, so repetitions and their median share one
            // key.
            const std::string name = run.run_name.str();
            // CPU time per iteration in the run's time unit. Both benchmarks use the default unit,
            // so the ratio is unitless.
            const double time = run.GetAdjustedCPUTime();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median")
                    timings[name] = time;
            } else if (!timings.count(name) || time < timings[name]) {
                timings[name] = time;
            }
        }
    }
};
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nmixer cycle / plain loop (steady state, %d pairs)\n", pairs);
    std::printf("%6s %7s %8s\n", "links", "frames", "ratio");
    for (int links : { 1, 8, 32 })
        for (int frames : { 128, 512, 4096 }) {
            const std::string args = "/" + std::to_string(links) + "/" + std::to_string(frames);
            const auto mixer = timings.find("BM_MixerCycle" + args);
            const auto plain = timings.find("BM_PlainLoop" + args);
            // A case is skipped when either run is missing (filtered out or errored) or the plain
            // time is zero.
            if (mixer != timings.end() && plain != timings.end() && plain->second > 0)
                std::printf("%6d %7d %8.2f\n", links, frames, mixer->second / plain->second);
        }
    benchmark::Shutdown();
    return 0;
}
