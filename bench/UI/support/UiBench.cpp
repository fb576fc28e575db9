/*
 * Gives each benchmark a fresh store: the home folders are emptied, the given devices are written
 * as the config file, and the store is started with a manual clock and fixed arguments. It also
 * builds a synthetic device of chosen size and shows widgets until they are exposed.
 */
#include "UiBench.h"

#include "Audio/AppPaths.h"
#include "Model/ManualClock.h"
#include "Model/ModelFiles.h"
#include "Model/SourceKey.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <filesystem>

namespace uibench {

namespace {

    // Empties the folders the benchmark's main made for the store's files and settings.
    void emptyHome()
    {
        namespace fs = std::filesystem;
        // An unset or empty variable is skipped. Errors are ignored, so a missing folder simply
        // leaves nothing to remove.
        for (const char* variable : { "HOME", "XDG_CONFIG_HOME" }) {
            const char* folder = std::getenv(variable);
            if (!folder || !*folder)
                continue;
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator(folder, ignored))
                fs::remove_all(entry.path(), ignored);
        }
    }

}

std::unique_ptr<RouterStore> startedStore(const std::vector<VirtualDeviceConfig>& devices)
{
    emptyHome();
    // An empty list writes no config file, so the store starts from an emptied home.
    if (!devices.empty())
        ModelFiles::saveConfigs(AppPaths::ensureAppSupport() / ModelFiles::configFileName, devices);
    RouterStore::Options options;
    options.clock = std::make_shared<ManualClock>();
    options.arguments = std::vector<std::string> { "tavrine" };
    auto store = std::make_unique<RouterStore>(std::move(options));
    store->start();
    return store;
}

VirtualDeviceConfig canvasDevice(size_t sources, size_t pairs, size_t monitors)
{
    VirtualDeviceConfig cfg;
    cfg.name = "Bench";
    cfg.sources = { SourceKey::systemGlobal, "input:BuiltInMicrophoneDevice" };
    const char* names[] = { "Tunes", "Chatter", "Notepad", "Atlas", "Beacon", "Cirrus" };
    // Applications are added until there are `sources` entries. For 9 sources the six names are
    // used, then "App 6". resize trims the two fixed sources when fewer are asked for.
    for (size_t i = 0; cfg.sources.size() < sources; ++i)
        cfg.sources.push_back("/Applications/"
            + (i < std::size(names) ? std::string(names[i]) : "App " + std::to_string(i)) + ".app");
    cfg.sources.resize(sources);
    cfg.pairs.clear();
    // Pair i takes sources i and i + 1, wrapping around. With 8 sources, pair 7 takes sources 7
    // and 0.
    for (size_t i = 0; i < pairs && sources > 0; ++i)
        cfg.pairs.push_back(
            ChannelPair::fromSourceKeys({ cfg.sources[i % sources], cfg.sources[(i + 1) % sources] }));
    const char* outputs[]
        = { "BuiltInSpeakerDevice", "USBAudioInterface:0001", "BlackHole2ch_UID", "BlackHole16ch_UID" };
    for (size_t k = 0; k < monitors; ++k) {
        MonitorConfig m;
        m.deviceUID = k < std::size(outputs) ? std::string(outputs[k]) : "BenchOutput:" + std::to_string(k);
        // There are 2 channels per pair, with at least 2. With 8 pairs, monitor 3 listens to
        // channels 6 and 7, and monitor 9 wraps to 2 and 3.
        const int64_t channels = int64_t(2 * std::max<size_t>(pairs, 1));
        m.leftSource = int64_t(2 * k) % channels;
        m.rightSource = int64_t(2 * k + 1) % channels;
        cfg.monitors.push_back(m);
    }
    return cfg;
}

bool showExposed(QWidget& widget, QSize size)
{
    widget.resize(size);
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget))
        return false;
    QCoreApplication::processEvents();
    return true;
}

}
