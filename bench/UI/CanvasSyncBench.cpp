// What the node canvas costs when the store publishes: a meter tick (new levels for every pair and
// monitor) and a config change (one link toggled), on a canvas of 8 sources, 8 pairs and 4
// monitors shown offscreen. A meter tick only sets meter values and repaints them; a config change
// updates every card in place. Both are printed from one run.
#include "UiBench.h"

#include "Audio/SteppedMachine.h" // tests/Audio
#include "Model/SourceKey.h"
#include "UI/Canvas/CanvasArea.h"
#include "UI/Canvas/CanvasView.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <stdexcept>

// The store's meter publication as its tick makes it, with levels of our choosing.
struct RouterStoreProbe {
    static void publishMeters(RouterStore& s, const Uuid& id, std::vector<float> levels,
        std::map<Uuid, std::vector<float>> monitors)
    {
        s.publishEntry(s.levels_, id, std::optional(std::move(levels)), &RouterStore::levelsChanged);
        s.publishEntry(s.monitorLevels_, id, std::optional(std::move(monitors)), &RouterStore::monitorLevelsChanged);
    }
};

namespace {

std::vector<std::string> sourceKeys()
{
    std::vector<std::string> keys { SourceKey::systemGlobal, "input:BuiltInMicrophoneDevice" };
    for (const char* name : { "Tunes", "Chatter", "Notepad", "Atlas", "Beacon", "Cirrus" })
        keys.push_back(std::string("/Applications/") + name + ".app");
    return keys;
}

// 8 sources, 8 pairs each fed by two of them, 4 monitors; saved where the store reads it at start.
VirtualDeviceConfig benchDevice()
{
    VirtualDeviceConfig cfg;
    cfg.name = "Bench";
    cfg.sources = sourceKeys();
    cfg.pairs.clear();
    for (size_t i = 0; i < 8; ++i)
        cfg.pairs.push_back(ChannelPair::fromSourceKeys({ cfg.sources[i], cfg.sources[(i + 1) % 8] }));
    int k = 0;
    for (const char* uid : { "BuiltInSpeakerDevice", "USBAudioInterface:0001", "BlackHole2ch_UID", "BlackHole16ch_UID" }) {
        MonitorConfig m;
        m.deviceUID = uid;
        m.leftSource = 2 * k;
        m.rightSource = 2 * k + 1;
        cfg.monitors.push_back(m);
        ++k;
    }
    return cfg;
}

struct Bench {
    explicit Bench(bool withCanvas = true)
        : machine(audiotest::installStepped("blackhole-16ch"))
        , store(uibench::startedStore({ benchDevice() }))
        , id(store->configs().front().id)
    {
        if (!withCanvas)
            return;
        canvas = std::make_unique<CanvasView>(*store, id);
        if (!uibench::showExposed(*canvas, { 1300, 900 }))
            throw std::runtime_error("the window never showed");
    }
    ~Bench()
    {
        canvas.reset();
        store->shutdown();
    }
    qsizetype widgets() const { return canvas ? canvas->area()->content()->findChildren<QWidget*>().size() : 0; }

    std::shared_ptr<SimulatedMachine> machine;
    std::unique_ptr<RouterStore> store;
    Uuid id;
    std::unique_ptr<CanvasView> canvas;
};

void meterTick(benchmark::State& state)
{
    Bench b;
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
}

// The same edit with the canvas (state.range(0) = 1) and without it, so the canvas's share shows.
void configChange(benchmark::State& state)
{
    Bench b(state.range(0) != 0);
    const auto widgets = b.widgets();
    const Uuid pair = b.store->configs().front().pairs.front().id;
    for (auto _ : state) {
        b.store->toggleLink(b.id, pair, 0, "/Applications/Tunes.app", 1);
        QCoreApplication::processEvents();
    }
    state.counters["widgets_built"] = double(b.widgets() - widgets);
}

}

BENCHMARK(meterTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(configChange)->Unit(benchmark::kMicrosecond)->ArgName("canvas")->Arg(1)->Arg(0);
