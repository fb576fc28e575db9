// A store on a stepped simulated machine with a manual clock, in a home folder of its own.
#pragma once

#include "FakeEngine.h"
#include "support/DefaultMachine.h"
#include "support/MessageText.h"

#include "Audio/AppPaths.h"
#include "Audio/AudioSystem.h"
#include "Audio/Log.h"
#include "Model/FileContents.h"
#include "Model/ManualClock.h"
#include "Model/ModelFiles.h"
#include "Model/RouterStore.h"
#include "Platform/Sim/SimulatedMachine.h"
#include "support/ScopedEnv.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class StoreFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One application object for the whole test program; it lives until the process ends.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "tests_Model";
            static char* argv[] = { name, nullptr };
            new QCoreApplication(argc, argv);
        }
    }

    void SetUp() override
    {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "store-home-XXXXXX").string();
        home = mkdtemp(pattern.data());
        homeEnv.emplace("HOME", home.c_str());
        useMachine("default");
    }

    void TearDown() override
    {
        store.reset();
        Log::flush();
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
        homeEnv.reset(); // later tests see the home they started with
    }

    void useMachine(const std::string& profileName) { useMachine(*SimProfile::builtin(profileName)); }
    void useMachine(const SimProfile& profile)
    {
        machine = std::make_shared<SimulatedMachine>(profile, SimClockMode::stepped);
        SimulatedMachine::install(machine);
    }

    RouterStore& makeStore(
        RouterStore::EngineFactory factory = {}, std::vector<std::string> arguments = { "tavrine" })
    {
        store.reset();
        RouterStore::Options options;
        options.clock = clock;
        options.engineFactory = std::move(factory);
        options.arguments = std::move(arguments);
        options.keepCopy = keepCopy;
        store = std::make_unique<RouterStore>(std::move(options));
        return *store;
    }

    // A store whose engines touch no hardware and which applies nothing at start.
    RouterStore& fakeStore()
    {
        engines = std::make_shared<FakeEngineLog>();
        return makeStore(fakeEngines(engines), { "tavrine", "--no-autostart" });
    }

    // A device of that name fed by the sources, on the default clock and sink.
    static VirtualDeviceConfig routed(const std::string& name, const std::vector<std::string>& keys)
    {
        VirtualDeviceConfig c;
        c.name = name;
        c.pairs = { ChannelPair::fromSourceKeys(keys) };
        c.sources = keys;
        return c;
    }

    // The file's devices running on the store's real engines; its device list then holds what they
    // made.
    RouterStore& runningWith(const std::vector<VirtualDeviceConfig>& configs)
    {
        writeAppSupportFile("config.json", "[]");
        EXPECT_TRUE(ModelFiles::saveConfigs(appSupport() / ModelFiles::configFileName, configs));
        auto& s = makeStore();
        s.start();
        s.refreshEnvironment();
        return s;
    }

    // Moves the store's time on, delivering hardware notifications before and after.
    void advance(double seconds)
    {
        QCoreApplication::processEvents();
        clock->advance(StoreClock::Seconds(seconds));
        QCoreApplication::processEvents();
    }

    std::filesystem::path appSupport() const { return AppPaths::appSupport(home); }

    // No store, and an empty support folder for the next one. The log's last lines are written
    // first: one arriving while the folder is emptied would leave it not empty.
    void withoutStoreOrFiles()
    {
        store.reset();
        Log::flush();
        std::filesystem::remove_all(appSupport());
        std::filesystem::create_directories(appSupport());
    }

    void writeAppSupportFile(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(appSupport());
        ASSERT_TRUE(FileContents::write(appSupport() / name, text));
    }

    std::string logText()
    {
        Log::flush();
        return FileContents::read(Log::url()).bytes;
    }

    // The device of that name in the machine's device list, if any.
    static std::optional<AudioDeviceInfo> deviceNamed(const std::string& name)
    {
        for (const auto& d : AudioSystem::devices())
            if (d.name == name)
                return d;
        return std::nullopt;
    }

    std::filesystem::path home;
    std::optional<ScopedEnv> homeEnv;
    std::shared_ptr<SimulatedMachine> machine;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<RouterStore> store;
    std::shared_ptr<FakeEngineLog> engines;
    // How the next store keeps a copy of an unreadable file (none: its own way).
    RouterStore::KeepCopy keepCopy;
};
