// What the device sidebar costs when the store publishes, with 8 devices listed: a meter tick (new
// levels for every device, as the 1/12 s tick makes them) against a config publication (one
// device's volume changed), each with the sidebar shown offscreen and, for the config change, also
// without it so that the sidebar's share shows. A meter tick sets the level bars and builds no
// widget; both numbers come from one run.
#include "Audio/AppPaths.h"
#include "Audio/SteppedMachine.h" // tests/Audio
#include "Model/ManualClock.h"
#include "Model/ModelFiles.h"
#include "Model/RouterStore.h"
#include "UI/DeviceSidebar.h"

#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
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

struct Bench {
    explicit Bench(bool withSidebar)
        : machine(audiotest::installStepped("default"))
    {
        std::vector<VirtualDeviceConfig> devices(deviceCount);
        for (int i = 0; i < deviceCount; ++i)
            devices[size_t(i)].name = "Device " + std::to_string(i + 1);
        ModelFiles::saveConfigs(AppPaths::appSupport() / ModelFiles::configFileName, devices);
        RouterStore::Options options;
        options.clock = std::make_shared<ManualClock>();
        options.arguments = std::vector<std::string> { "tavrine" };
        store = std::make_unique<RouterStore>(std::move(options));
        store->start();
        if (!withSidebar)
            return;
        sidebar = std::make_unique<DeviceSidebar>(*store);
        sidebar->resize(244, 900);
        sidebar->show();
        if (!QTest::qWaitForWindowExposed(sidebar.get()))
            throw std::runtime_error("the window never showed");
        QCoreApplication::processEvents();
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

int main(int argc, char** argv)
{
    // A home of its own: the store writes its files there.
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "tavrine-bench-XXXXXX").string();
    const fs::path root = mkdtemp(pattern.data());
    for (const char* sub : { "home", "config", "tmp" })
        fs::create_directories(root / sub);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
