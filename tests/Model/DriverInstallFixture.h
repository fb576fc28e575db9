// A store on a stepped machine whose driver installations run end to end: fake driver copies in a
// resources folder, the simulated privileged runner adding the loopback device, completions
// through the main queue, and the store's delayed steps on the manual clock.
#pragma once

#include "ObservedEngine.h"
#include "StoreFixture.h"

#include "Model/DriverRebootFlag.h"
#include "Model/ModelFiles.h"
#include "Model/SourceKey.h"
#include "Platform/Alerts.h"
#include "Platform/AppRelauncher.h"
#include "Platform/HomebrewCandidates.h"
#include "Platform/MainQueue.h"
#include "Platform/Sim/SimulatedPrivilegedRunner.h"
#include "support/TempFolder.h"

#include <QMetaObject>

#include <chrono>
#include <fstream>
#include <thread>

inline const std::string default2ch = "BlackHole2ch_UID";
inline const std::string usbInterface = "USBAudioInterface:0001";
inline const std::string copy2ch = "BlackHole2ch.driver";
inline const std::string copy16ch = "BlackHole16ch.driver";

class DriverInstallFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        resources = std::make_unique<TempFolder>("resources");
        resourcesEnv.emplace("TAVRINE_RESOURCES", resources->path().c_str());
        HomebrewCandidates::replace({});
        runner = std::make_shared<SimulatedPrivilegedRunner>(std::chrono::milliseconds(0));
        installPrivilegedRunner(runner);
        alertsShown = std::make_shared<RecordingAlerts>();
        installAlerts(alertsShown);
        relauncher = std::make_shared<RecordingRelauncher>();
        installAppRelauncher(relauncher);
        DriverRebootFlag::store(false);
        // Work handed to the main queue runs in the event loop, after the hardware notifications
        // posted before it, as in the program.
        MainQueue::install([this](MainQueue::Work work) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, work = std::move(work)] {
                    work();
                    ++mainQueueRuns;
                },
                Qt::QueuedConnection);
        });
    }

    void TearDown() override
    {
        store.reset();
        MainQueue::install({});
        QCoreApplication::processEvents();
        resourcesEnv.reset();
        HomebrewCandidates::restore();
        DriverRebootFlag::store(false);
        StoreFixture::TearDown();
    }

    void addDriverCopy(const std::string& name)
    {
        std::filesystem::create_directories(resources->path() / name);
    }

    void addBrew()
    {
        const auto brew = resources->path() / "brew";
        std::ofstream(brew) << "#!/bin/sh\nexit 0\n";
        std::filesystem::permissions(brew, std::filesystem::perms::owner_all);
        HomebrewCandidates::replace({ brew });
    }

    // Waits for the installer's completion of a run that finished on the runner's thread.
    void awaitCompletion()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        const int before = mainQueueRuns;
        while (mainQueueRuns == before && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GT(mainQueueRuns, before) << "the installation never completed";
    }

    // Four devices: on the default sink, on the 2-channel driver, on an interface with inputs (all
    // three mixer mode), and one playing to the speakers (tap mode).
    RouterStore& storeWithFourDevices()
    {
        const std::pair<const char*, std::string> layout[] = {
            { "Default sink", "" },
            { "On 2ch", default2ch },
            { "On interface", usbInterface },
            { "Tap mode", speakers },
        };
        std::vector<VirtualDeviceConfig> list;
        for (const auto& [name, sink] : layout) {
            VirtualDeviceConfig c;
            c.name = name;
            c.sinkUID = sink;
            c.pairs = { ChannelPair::fromSourceKeys({ SourceKey::systemGlobal }) };
            list.push_back(c);
        }
        writeAppSupportFile("config.json", "[]");
        EXPECT_TRUE(ModelFiles::saveConfigs(appSupport() / "config.json", list));
        auto& s = startedStore();
        EXPECT_EQ(calls->starts, 4);
        return s;
    }

    // A store started on the files as they are. Applied once the listeners are in place, so the
    // store sees its own devices appear.
    RouterStore& startedStore()
    {
        auto& s = makeStore(observedEngines(calls), { "tavrine", "--no-autostart" });
        s.start();
        s.applyAll();
        QCoreApplication::processEvents();
        return s;
    }

    std::vector<std::string> sinks() const
    {
        std::vector<std::string> uids;
        for (const auto& c : store->configs())
            uids.push_back(c.sinkUID);
        return uids;
    }

    std::vector<std::string> savedSinks()
    {
        std::vector<std::string> uids;
        for (const auto& c : ModelFiles::loadConfigs(appSupport() / "config.json").items)
            uids.push_back(c.sinkUID);
        return uids;
    }

    std::string uidOf(const std::string& name)
    {
        auto device = deviceNamed(name);
        EXPECT_TRUE(device) << name;
        return device ? device->uid : "";
    }

    std::shared_ptr<EngineCalls> calls = std::make_shared<EngineCalls>();
    std::unique_ptr<TempFolder> resources;
    std::optional<ScopedEnv> resourcesEnv;
    std::shared_ptr<SimulatedPrivilegedRunner> runner;
    std::shared_ptr<RecordingAlerts> alertsShown;
    std::shared_ptr<RecordingRelauncher> relauncher;
    int mainQueueRuns = 0;
};
