// A machine keeps the drivers installed in it: each way of installing, then the program quits and
// starts again in the same home, on the machine it installs from its environment, and the flow
// ends where it would after a restart of the machine.
#include "DriverInstallFixture.h"

#include "Platform/Sim/SimDriverFolder.h"

#include <algorithm>

namespace {

struct RestartCase {
    const char* name;
    const char* machine;
    std::vector<std::string> copies; // driver copies in the resources
    bool brew;
    void (RouterStore::*install)();
    std::string driver; // the entry the folder keeps
    std::string device; // there after the restart
    bool beforeRestart; // the device is there already in the run that installed it
    std::vector<std::string> sinksAfter; // every config's sink after the restart; "16ch": that device
    bool rebootStrip; // the restart strip shows after the restart
};

void PrintTo(const RestartCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::string uid16ch = "BlackHole16ch_UID";

}

class DriversAcrossRestartTest : public DriverInstallFixture,
                                 public ::testing::WithParamInterface<RestartCase> {
protected:
    void SetUp() override
    {
        DriverInstallFixture::SetUp();
        environment.emplace(std::initializer_list<std::pair<const char*, const char*>> {
            { "TAVRINE_SIM", GetParam().machine }, { "XDG_STATE_HOME", state.path().c_str() } });
        startMachine();
    }

    void TearDown() override
    {
        DriverInstallFixture::TearDown();
        environment.reset();
    }

    // The machine as the program installs it when it starts.
    void startMachine() { machine = SimulatedMachine::installFromEnvironment(SimClockMode::stepped); }

    // The program quits and starts again: its machine and its store are made anew.
    RouterStore& restart()
    {
        store.reset();
        startMachine();
        return startedStore();
    }

    SimDriverFolder folder() const { return SimDriverFolder(state.path() / "tavrine/simulated-machine"); }

    TempFolder state { "state" };
    std::optional<ScopedEnv> environment;
};

TEST_P(DriversAcrossRestartTest, TheDriverIsThereAtTheNextStart)
{
    const auto& c = GetParam();
    for (const auto& copy : c.copies)
        addDriverCopy(copy);
    if (c.brew)
        addBrew();
    auto& s = storeWithFourDevices();

    (s.*c.install)();
    if (c.install != &RouterStore::installSinkViaTerminal)
        awaitCompletion();
    advance(3); // the steps after an installation ran, and the first check for a Terminal install
    EXPECT_EQ(deviceNamed(c.device).has_value(), c.beforeRestart);
    const bool rebootNeeded = s.driverRebootNeeded();
    EXPECT_EQ(rebootNeeded, c.rebootStrip);

    auto& again = restart();
    ASSERT_TRUE(deviceNamed(c.device)) << "the machine forgot the driver";
    EXPECT_FALSE(again.needsSinkInstall());
    EXPECT_EQ(folder().entries(SimDriverFolder::Kind::installed), std::vector<std::string> { c.driver });
    EXPECT_TRUE(folder().entries(SimDriverFolder::Kind::pending).empty());
    EXPECT_EQ(again.driverRebootNeeded(), c.rebootStrip) << "the strip stays until the re-check";

    // Each device runs where it ran before the quit, in mixer mode where that is a loopback driver.
    std::vector<std::string> sinks;
    for (const auto& cfg : again.configs()) {
        sinks.push_back(cfg.sinkUID.empty() ? again.defaultSinkUID() : cfg.sinkUID);
        EXPECT_EQ(again.statuses().at(cfg.id).label(), "运行中") << cfg.name;
    }
    auto expected = c.sinksAfter;
    std::ranges::replace(expected, std::string("16ch"), uid16ch);
    EXPECT_EQ(sinks, expected);
    EXPECT_TRUE(again.usesMixer(again.configs().front().id));

    if (c.rebootStrip) {
        again.checkPendingDrivers();
        EXPECT_EQ(again.sinkMessage(), std::optional<std::string>("已切到 BlackHole 16ch"));
        EXPECT_FALSE(again.driverRebootNeeded());
        EXPECT_FALSE(DriverRebootFlag::stored());
    }

    // Taking the entry out takes the driver out of the machine at the next start.
    ASSERT_TRUE(folder().remove(SimDriverFolder::Kind::installed, c.driver));
    restart();
    EXPECT_FALSE(deviceNamed(c.device));
}

INSTANTIATE_TEST_SUITE_P(Ways, DriversAcrossRestartTest,
    ::testing::Values(
        // The pair-limit popover's button: the devices on a loopback driver moved before the quit.
        RestartCase { "SixteenChannelCopy", "default", { copy16ch }, false, &RouterStore::installSink16ch,
            copy16ch, "BlackHole 16ch", true, { "16ch", "16ch", usbInterface, speakers }, true },
        RestartCase { "TwoChannelCopy", "no-loopback", { copy2ch }, false, &RouterStore::installSink, copy2ch,
            "BlackHole 2ch", true, { default2ch, default2ch, usbInterface, speakers }, false },
        RestartCase { "Homebrew", "no-loopback", {}, true, &RouterStore::installSink, copy2ch,
            "BlackHole 2ch", true, { default2ch, default2ch, usbInterface, speakers }, false },
        // Finished in Terminal while the program ran; the restart completes it.
        RestartCase { "TerminalScript", "no-loopback", { copy16ch }, false,
            &RouterStore::installSinkViaTerminal, copy16ch, "BlackHole 16ch", false,
            { "16ch", default2ch, usbInterface, speakers }, false }),
    [](const auto& info) { return std::string(info.param.name); });
