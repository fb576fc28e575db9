// What the device sidebar costs when the store publishes, with 8 devices listed: a meter tick (new
// levels for every device, as the 1/12 s tick makes them) against a config publication (one
// device's volume changed), each with the sidebar shown offscreen and, for the config change, also
// without it so that the sidebar's share shows. A meter tick sets the level bars and builds no
// widget; both numbers come from one run.
#include "UiBench.h"

#include "Audio/SteppedMachine.h" // tests/Audio
#include "UI/Window/DeviceSidebar.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <stdexcept>

// The store's meter publication for every device at once, with levels of our choosing.
struct RouterStoreProbe {
    static void publishLevels(RouterStore& s, const std::map<Uuid, std::vector<float>>& levels)
    {
        for (const auto& [id, values] : levels)
            s.publishEntry(s.levels_, id, std::optional(values), &RouterStore::levelsChanged);
    }
};

namespace {

constexpr int deviceCount = 8;

std::vector<VirtualDeviceConfig> devices()
{
    std::vector<VirtualDeviceConfig> list(deviceCount);
    for (int i = 0; i < deviceCount; ++i)
        list[size_t(i)].name = "Device " + std::to_string(i + 1);
    return list;
}

struct Bench {
    explicit Bench(bool withSidebar)
        : machine(audiotest::installStepped("default"))
        , store(uibench::startedStore(devices()))
    {
        if (!withSidebar)
            return;
        sidebar = std::make_unique<DeviceSidebar>(*store);
        if (!uibench::showExposed(*sidebar, { 244, 900 }))
            throw std::runtime_error("the window never showed");
    }
    ~Bench()
    {
        sidebar.reset();
        store->shutdown();
    }
    qsizetype widgets() const { return sidebar ? sidebar->findChildren<QWidget*>().size() : 0; }

    std::shared_ptr<SimulatedMachine> machine;
    std::unique_ptr<RouterStore> store;
    std::unique_ptr<DeviceSidebar> sidebar;
};

void meterTick(benchmark::State& state)
{
    Bench b(true);
    const auto widgets = b.widgets();
    int tick = 0;
    for (auto _ : state) {
        // Every device's level moves, as with music playing.
        std::map<Uuid, std::vector<float>> levels;
        int d = 0;
        for (const auto& cfg : b.store->configs()) {
            const float v = float((tick + d++) % 20) / 50.0f;
            levels[cfg.id] = { v, v * 0.8f };
        }
        RouterStoreProbe::publishLevels(*b.store, levels);
        QCoreApplication::processEvents(); // the repaint
        ++tick;
    }
    state.counters["widgets_built"] = double(b.widgets() - widgets);
}

// One device's volume changed: the store publishes its configs anew (state.range(0) = 1: with
// the sidebar shown, 0: without it).
void configChange(benchmark::State& state)
{
    Bench b(state.range(0) != 0);
    const auto widgets = b.widgets();
    const Uuid id = b.store->configs()[3].id;
    int step = 0;
    for (auto _ : state) {
        b.store->setDeviceVolume(id, 0.3 + 0.1 * (step++ % 4));
        QCoreApplication::processEvents();
    }
    state.counters["widgets_built"] = double(b.widgets() - widgets);
}

}

BENCHMARK(meterTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(configChange)->Unit(benchmark::kMicrosecond)->ArgName("sidebar")->Arg(1)->Arg(0);
