// What the node canvas costs when the store publishes: a meter tick (new levels for every pair and
// monitor) and a config change (one link toggled), on a canvas of 8 sources, 8 pairs and 4
// monitors shown offscreen. A meter tick only sets meter values and repaints them (goal: under
// 0.5 ms, building no widget); a config change updates every card in place and repaints what changed
// (goal: under 5 ms). Both are printed from one run.
#include "CanvasBench.h"
#include "UiBench.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

// The store's meter publication as its tick makes it, with levels of our choosing.
struct RouterStoreProbe {
    static void publishMeters(RouterStore& s, const Uuid& id, std::vector<float> levels,
        std::map<Uuid, std::vector<float>> monitors)
    {
        s.publishEntry(s.levels_, id, std::optional(std::move(levels)), &RouterStore::levelsChanged);
        s.publishEntry(
            s.monitorLevels_, id, std::optional(std::move(monitors)), &RouterStore::monitorLevelsChanged);
    }
};

namespace {

// 8 sources, 8 pairs each fed by two of them, 4 monitors.
VirtualDeviceConfig device()
{
    return uibench::canvasDevice(8, 8, 4);
}
constexpr QSize windowSize { 1300, 900 };

void meterTick(benchmark::State& state)
{
    uibench::CanvasBench b(device(), windowSize);
    const auto widgets = b.widgets();
    const auto monitors = b.store->configs().front().monitors;
    int tick = 0;
    for (auto _ : state) {
        // Every level moves, as with music playing.
        std::vector<float> levels(16);
        for (size_t c = 0; c < levels.size(); ++c)
            levels[c] = float((tick + int(c)) % 20) / 50.0f;
        std::map<Uuid, std::vector<float>> monitorLevels;
        for (const auto& m : monitors)
            monitorLevels[m.id] = { levels[0], levels[1] };
        RouterStoreProbe::publishMeters(*b.store, b.id, std::move(levels), std::move(monitorLevels));
        QCoreApplication::processEvents(); // the repaint
        ++tick;
    }
    state.counters["widgets_built"] = double(b.widgets() - widgets);
    state.counters["cards"] = double(b.cards());
}

// The same edit with the canvas (state.range(0) = 1) and without it, so the canvas's share shows.
void configChange(benchmark::State& state)
{
    uibench::CanvasBench b(device(), windowSize, state.range(0) != 0);
    const auto widgets = b.widgets();
    const Uuid pair = b.store->configs().front().pairs.front().id;
    for (auto _ : state) {
        b.store->toggleLink(b.id, pair, 0, "/Applications/Tunes.app", 1);
        QCoreApplication::processEvents();
    }
    state.counters["widgets_built"] = double(b.widgets() - widgets);
    state.counters["cards"] = double(b.cards());
}

}

BENCHMARK(meterTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(configChange)->Unit(benchmark::kMicrosecond)->ArgName("canvas")->Arg(1)->Arg(0);
