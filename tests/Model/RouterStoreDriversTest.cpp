// The store's driver installations end to end: fake driver copies in a resources folder, the
// simulated privileged runner adding the loopback device to the stepped machine, completions
// through the main queue, and the store's delayed steps on the manual clock.
#include "DriverInstallFixture.h"

#include "Platform/LoginItemService.h"
#include "Platform/XdgAutostart.h"

#include <QSignalSpy>

#include <atomic>

namespace {

// The output the privileged runner gives when the user dismisses the password prompt; used as a
// scripted answer.
const std::string cancelled = "execution error: User canceled. (-128)";

// Joins piece times copies; with times at 0 or below the result is empty.
std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

}

// Adds nothing to DriverInstallFixture and only names the suite.
class RouterStoreDriversTest : public DriverInstallFixture { };

// ---- The three installations of the install button

struct InstallCase {
    const char* name;
    const char* machine;
    std::vector<std::string> copies; // driver copies in the resources
    bool brew;
    std::optional<SimulatedPrivilegedRunner::Answer> answer; // none: the runner installs
    // Expected texts after the run; each install path sets at most one of the two.
    std::optional<std::string> installMessage;
    std::optional<std::string> sinkMessage;
    std::string logLine;
    std::string device; // appears after the installation; empty: none does
    bool rebootNeeded;
    double reapplyAfter; // seconds after the completion; below 0: never
    bool early = false; // fails before any run starts: the completion comes at once
};

// Runs the single test below once for each InstallCase listed further down.
class InstallSinkTest : public RouterStoreDriversTest, public ::testing::WithParamInterface<InstallCase> { };

TEST_P(InstallSinkTest, EndsWithItsMessageLogLineAndReapply)
{
    const auto& c = GetParam();
    useMachine(c.machine);
    for (const auto& copy : c.copies)
        addDriverCopy(copy);
    if (c.brew)
        addBrew();
    // A scripted answer replaces the runner's own installation, so nothing is installed.
    if (c.answer)
        runner->scriptAnswer(*c.answer);
    auto& s = storeWithFourDevices();
    QSignalSpy rebootChanges(&s, &RouterStore::driverRebootNeededChanged);
    // Starts are counted before installing, so only the re-applies caused by the installation are
    // measured.
    const int startsBefore = calls->starts;

    s.installSink();
    // Early cases complete during installSink itself, so there is nothing to wait for.
    if (!c.early)
        awaitCompletion();

    EXPECT_EQ(s.installMessage(), c.installMessage);
    EXPECT_EQ(s.sinkMessage(), c.sinkMessage);
    EXPECT_NE(logText().find(c.logLine), std::string::npos) << logText();
    EXPECT_EQ(s.driverRebootNeeded(), c.rebootNeeded);
    EXPECT_EQ(DriverRebootFlag::stored(), c.rebootNeeded);
    EXPECT_EQ(rebootChanges.count(), c.rebootNeeded ? 1 : 0);

    // 0.1 s before the mark no config is re-applied; at the mark all four are.
    if (c.reapplyAfter > 0) {
        advance(c.reapplyAfter - 0.1);
        EXPECT_EQ(calls->starts, startsBefore) << "re-applied early";
        advance(0.1);
    }
    // The four configs are each applied once more, or never when reapplyAfter is negative. With
    // reapplyAfter 0 the re-apply happens at the completion itself, so no time is advanced.
    const int expected = startsBefore + (c.reapplyAfter < 0 ? 0 : 4);
    EXPECT_EQ(calls->starts, expected);
    if (!c.device.empty()) {
        EXPECT_TRUE(std::ranges::any_of(s.devices(), [&](const auto& d) { return d.name == c.device; }));
    }
    // Ten more seconds must bring no second re-apply.
    advance(10);
    EXPECT_EQ(calls->starts, expected) << "applied once";
}

// 310 characters, more than both cuts: 120 for the message and 300 for the log line.
const std::string longOutput = repeated("错", 310);

// With both copies present the 16-channel copy is the one installed and a reboot is flagged; the
// case without a package manager fails at once and never re-applies.
INSTANTIATE_TEST_SUITE_P(Paths, InstallSinkTest,
    ::testing::Values(
        InstallCase { "BothCopiesInstall16ch", "default", { copy2ch, copy16ch }, true, {}, {},
            "已安装 BlackHole 16ch，正在重扫…", "blackhole16 install ok=true ", "BlackHole 16ch", true, 3.0 },
        InstallCase { "Cancelled16ch", "default", { copy16ch }, false, { { 1, cancelled } }, {},
            "安装失败：" + cancelled, "blackhole16 install ok=false " + cancelled, "", false, 3.0 },
        InstallCase { "Bundled2ch", "no-loopback", { copy2ch }, true, {}, "已安装，正在重新扫描…", {},
            "blackhole bundled install ok=true output=", "BlackHole 2ch", false, 2.0 },
        // Cuts count characters, not bytes: 120 for the message, 300 for the log line.
        InstallCase { "Failed2chWithLongOutput", "no-loopback", { copy2ch }, false, { { 1, longOutput } },
            "安装失败：" + repeated("错", 120), {},
            "blackhole bundled install ok=false output=" + repeated("错", 300) + "\n", "", false, 2.0 },
        InstallCase { "Homebrew", "no-loopback", {}, true, {}, {}, {},
            "blackhole install ok=true output=", "BlackHole 2ch", false, 0.0 },
        InstallCase { "NoHomebrew", "no-loopback", {}, false, {}, {}, {},
            "blackhole install ok=false output=没有找到 Homebrew，请改用下载安装\n", "", false, -1.0, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RouterStoreDriversTest, SixteenChannelStepMovesMixerDevicesOnAnyLoopbackSink)
{
    addDriverCopy(copy16ch);
    auto& s = storeWithFourDevices();
    const auto before = sinks();
    std::vector<bool> mixer;
    for (const auto& c : s.configs())
        mixer.push_back(s.usesMixer(c.id));
    // Three of the four configs use the mixer; the fourth, on the speakers, runs in tap mode.
    ASSERT_EQ(mixer, (std::vector<bool> { true, true, true, false }));

    s.installSink16ch();
    awaitCompletion();
    // At 2.9 s after the completion no sink has moved yet.
    advance(2.9);
    EXPECT_EQ(sinks(), before) << "nothing moves before the 3 s step";

    // At 3 s the mixer configs on a loopback sink move to the new 16-channel device.
    advance(0.1);
    const std::string uid16 = uidOf("BlackHole 16ch");
    // The interface is an explicit sink of another kind and the speakers' device runs in tap mode.
    EXPECT_EQ(sinks(), (std::vector<std::string> { uid16, uid16, usbInterface, speakers }));
    // The moved sinks are saved as well.
    EXPECT_EQ(savedSinks(), sinks());
    for (const auto& c : s.configs())
        EXPECT_EQ(s.statuses().at(c.id).label(), "运行中") << c.name;
}

TEST_F(RouterStoreDriversTest, SixteenChannelStepWithoutTheDeviceOnlyReapplies)
{
    // The runner reports success but the device never shows up.
    addDriverCopy(copy16ch);
    runner->scriptAnswer({ 0, "" });
    auto& s = storeWithFourDevices();
    const auto before = sinks();
    s.installSink16ch();
    awaitCompletion();
    // Success without a device still sets the reboot flag.
    EXPECT_TRUE(s.driverRebootNeeded());
    const int startsBefore = calls->starts;
    // The 3 s step re-applies all four configs but moves no sink.
    advance(3);
    EXPECT_EQ(sinks(), before);
    EXPECT_EQ(calls->starts, startsBefore + 4);
}

// ---- Terminal installation and waiting for the driver

TEST_F(RouterStoreDriversTest, TerminalWithoutDriverCopyIsNotPossible)
{
    // Without a bundled driver the message appears at once, and no wait starts: 200 s bring no
    // re-apply and no alert.
    auto& s = storeWithFourDevices();
    s.installSinkViaTerminal();
    EXPECT_EQ(s.sinkMessage(), std::optional<std::string>("App 内没有内置驱动"));
    const int startsBefore = calls->starts;
    advance(200);
    EXPECT_EQ(calls->starts, startsBefore);
    EXPECT_TRUE(alertsShown->shown().empty());
}

struct WaitCase {
    const char* name;
    double completedAt; // seconds after the script was opened
    bool noticed;
};

// Runs the wait test once for each WaitCase listed below.
class TerminalWaitTest : public RouterStoreDriversTest, public ::testing::WithParamInterface<WaitCase> { };

// 40 checks 3 s apart: a driver that appears before the last check is noticed there, a later one is
// never noticed by the wait (the message stays).
TEST_P(TerminalWaitTest, ChecksFortyTimesThreeSecondsApart)
{
    // On this machine the terminal installation stays pending until the test completes it.
    useMachine("no-loopback");
    addDriverCopy(copy16ch);
    auto& s = storeWithFourDevices();
    s.installSinkViaTerminal();
    EXPECT_EQ(s.sinkMessage(), std::optional<std::string>("已打开终端，安装完成后回到这里"));
    EXPECT_EQ(machine->pendingDriverInstalls(), std::vector<std::string> { copy16ch });

    // The install is completed at completedAt, then one more second is given. Checks fall at 3, 6,
    // …, 120 s, so 2 s is caught at 3 s, 119 s at 120 s, and 120.5 s comes after the last check.
    advance(GetParam().completedAt);
    EXPECT_FALSE(s.driverRebootNeeded());
    machine->completePendingDriverInstalls();
    advance(1);
    ASSERT_TRUE(deviceNamed("BlackHole 16ch"));

    if (GetParam().noticed) {
        EXPECT_EQ(s.sinkMessage(), std::optional<std::string>("已安装，正在重新扫描…"));
        EXPECT_TRUE(s.driverRebootNeeded());
        EXPECT_TRUE(DriverRebootFlag::stored());
        EXPECT_EQ(alertsShown->shown().size(), 1u);
    } else {
        // Thirty more seconds change nothing, since the wait has already ended.
        advance(30);
        EXPECT_EQ(s.sinkMessage(), std::optional<std::string>("已打开终端，安装完成后回到这里"));
        EXPECT_FALSE(s.driverRebootNeeded());
        EXPECT_TRUE(alertsShown->shown().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Attempts, TerminalWaitTest,
    ::testing::Values(WaitCase { "AtTheFirstCheck", 2.0, true },
        WaitCase { "AtTheFortiethCheck", 119.0, true }, WaitCase { "AfterTheLastCheck", 120.5, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RouterStoreDriversTest, RestartAlertAppearsOncePerRunAndLaterRestartsNothing)
{
    useMachine("no-loopback");
    addDriverCopy(copy16ch);
    auto& s = storeWithFourDevices();
    s.installSinkViaTerminal();
    machine->completePendingDriverInstalls();
    advance(3);
    // The restart alert with its title, its text and two buttons; with no scripted answer the
    // second button is taken.
    const AlertRequest restart { "BlackHole 已安装，需要重启 Mac 才能生效",
        "现在重启？未保存的工作请先处理。", { "立即重启", "稍后" } };
    EXPECT_EQ(alertsShown->shown(), std::vector<AlertRequest> { restart });

    // "稍后" was chosen: a driver still pending stays pending.
    machine->addPendingDriverInstall(copy2ch);
    s.installSinkViaTerminal();
    advance(3);
    EXPECT_EQ(s.sinkMessage(), std::optional<std::string>("已安装，正在重新扫描…"));
    EXPECT_EQ(alertsShown->shown().size(), 1u) << "not shown again in the same run";
    // Without a restart the pending 2-channel install never completes.
    EXPECT_FALSE(deviceNamed("BlackHole 2ch"));
}

TEST_F(RouterStoreDriversTest, RestartChosenInTheAlertRestartsTheMachine)
{
    useMachine("no-loopback");
    addDriverCopy(copy16ch);
    auto& s = storeWithFourDevices();
    // The first button, restart, is chosen.
    alertsShown->scriptAnswers({ 0 });
    s.installSinkViaTerminal();
    // Installed by hand; the 2-channel copy waits for the restart.
    machine->completePendingDriverInstalls();
    machine->addPendingDriverInstall(copy2ch);
    advance(3);
    EXPECT_EQ(alertsShown->shown().size(), 1u);
    // The restart completes the installs still pending, so the 2-channel device appears.
    EXPECT_TRUE(machine->pendingDriverInstalls().empty());
    EXPECT_TRUE(deviceNamed("BlackHole 2ch")) << "the restart completed the pending installation";
}

TEST_F(RouterStoreDriversTest, OnlyADriverFoundWhileWaitingAsksForTheRestart)
{
    // The flag is stored before the store is built, and the store reads it at construction.
    DriverRebootFlag::store(true);
    addDriverCopy(copy16ch);
    auto& s = storeWithFourDevices();
    EXPECT_TRUE(s.driverRebootNeeded()) << "read at construction";
    s.installSink();
    awaitCompletion();
    advance(3);
    // The install button path asks for no restart even with the flag set; only a driver found by
    // the terminal wait does.
    EXPECT_TRUE(alertsShown->shown().empty());
}

// ---- Re-check after a restart

struct RecheckCase {
    const char* name;
    const char* machine;
    bool rebootNeeded;
    std::optional<std::string> message;
    bool moved;
    bool applied;
    bool rebootNeededAfter;
};

class CheckPendingDriversTest : public RouterStoreDriversTest,
                                public ::testing::WithParamInterface<RecheckCase> { };

// Runs once for each RecheckCase below.
TEST_P(CheckPendingDriversTest, MovesTwoChannelAndDefaultSinksOnce16chIsThere)
{
    const auto& c = GetParam();
    useMachine(c.machine);
    DriverRebootFlag::store(c.rebootNeeded);
    auto& s = storeWithFourDevices();
    const auto before = sinks();
    const int startsBefore = calls->starts;

    // Without a flag it only re-applies. With the flag but no 16-channel device it reports that
    // and keeps the flag. With the device it moves the sinks, re-applies and clears the flag.
    s.checkPendingDrivers();

    EXPECT_EQ(s.sinkMessage(), c.message);
    EXPECT_EQ(s.driverRebootNeeded(), c.rebootNeededAfter);
    EXPECT_EQ(DriverRebootFlag::stored(), c.rebootNeededAfter);
    EXPECT_EQ(calls->starts, startsBefore + (c.applied ? 4 : 0));
    if (c.moved) {
        const std::string uid16 = uidOf("BlackHole 16ch");
        // The same layout as in the 16-channel step: the mixer sinks move, while the interface and
        // speaker sinks stay.
        EXPECT_EQ(sinks(), (std::vector<std::string> { uid16, uid16, usbInterface, speakers }));
        EXPECT_EQ(savedSinks(), sinks());
    } else {
        EXPECT_EQ(sinks(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Situations, CheckPendingDriversTest,
    ::testing::Values(
        RecheckCase { "FlagUnsetOnlyReapplies", "blackhole-16ch", false, {}, false, true, false },
        RecheckCase { "No16chYet", "default", true, "还没检测到 BlackHole 16ch，请重启 Mac 后再试", false,
            false, true },
        RecheckCase { "MovesTo16ch", "blackhole-16ch", true, "已切到 BlackHole 16ch", true, true, false }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The store going away before the installer reports or a delayed step runs

TEST_F(RouterStoreDriversTest, StoreGoneBeforeTheCompletionIsNotTouched)
{
    addDriverCopy(copy16ch);
    storeWithFourDevices().installSink16ch();
    // The store is destroyed before the installer reports, so the completion must neither log nor
    // schedule timers.
    store.reset();
    awaitCompletion();
    EXPECT_EQ(logText().find("blackhole16 install"), std::string::npos);
    EXPECT_EQ(clock->pendingTimers(), 0u);
}

TEST_F(RouterStoreDriversTest, StoreGoneBeforeADelayedStepLeavesNoWork)
{
    useMachine("no-loopback");
    addDriverCopy(copy16ch);
    auto& s = storeWithFourDevices();
    s.installSink16ch();
    awaitCompletion();
    s.installSinkViaTerminal();
    // The terminal wait has scheduled checks.
    ASSERT_GT(clock->pendingTimers(), 0u);
    store.reset();
    // Destroying the store cancels its pending timers.
    EXPECT_EQ(clock->pendingTimers(), 0u);
    // Advancing past every check afterwards runs no work.
    advance(200);
}

// ---- Queries, login item and relaunch

TEST_F(RouterStoreDriversTest, DriverQueriesFollowTheDeviceList)
{
    useMachine("no-loopback");
    addDriverCopy(copy2ch);
    auto& s = storeWithFourDevices();
    // Both queries change only once the installed device shows up in the device list.
    EXPECT_TRUE(s.needsSinkInstall());
    EXPECT_FALSE(s.blackHoleInstalled());
    s.installSink();
    awaitCompletion();
    advance(2);
    EXPECT_FALSE(s.needsSinkInstall());
    EXPECT_TRUE(s.blackHoleInstalled());
}

class LaunchAtLoginTest : public RouterStoreDriversTest {
protected:
    void SetUp() override
    {
        RouterStoreDriversTest::SetUp();
        autostart = std::make_shared<XdgAutostart>();
        // The XDG autostart service is installed for the store to use, and its entry is removed
        // before and after each test so none is left over.
        installLoginItemService(autostart);
        std::filesystem::remove_all(autostart->entryPath());
    }
    void TearDown() override
    {
        std::filesystem::remove_all(autostart->entryPath());
        RouterStoreDriversTest::TearDown();
    }
    std::shared_ptr<XdgAutostart> autostart;
};

TEST_F(LaunchAtLoginTest, StateIsReadAtStartAndAfterEachChange)
{
    // The entry is registered before the store is built, so the store must report launch at login
    // as on.
    ASSERT_FALSE(autostart->registerApp());
    auto& s = fakeStore();
    EXPECT_TRUE(s.launchAtLogin()) << "read at construction";

    s.setLaunchAtLogin(false);
    EXPECT_FALSE(s.launchAtLogin());
    EXPECT_FALSE(std::filesystem::exists(autostart->entryPath()));
    EXPECT_EQ(s.launchAtLoginMessage(), std::nullopt);

    s.setLaunchAtLogin(true);
    EXPECT_TRUE(s.launchAtLogin());
    // Turning it on writes the entry file with exactly the service's entry text.
    EXPECT_EQ(FileContents::read(autostart->entryPath()).bytes, autostart->entryText());
    EXPECT_EQ(s.launchAtLoginMessage(), std::nullopt);
}

TEST_F(LaunchAtLoginTest, FailedChangeShowsItsMessageAndTheRealState)
{
    auto& s = fakeStore();
    EXPECT_FALSE(s.launchAtLogin());
    // A folder where the entry file belongs: the entry cannot be written.
    std::filesystem::create_directories(autostart->entryPath());
    s.setLaunchAtLogin(true);
    // The store shows the real state, still off, together with a non-empty message.
    EXPECT_FALSE(s.launchAtLogin());
    ASSERT_TRUE(s.launchAtLoginMessage());
    EXPECT_FALSE(s.launchAtLoginMessage()->empty());
}

TEST_F(RouterStoreDriversTest, RelaunchStartsANewInstanceThenQuits)
{
    fakeStore().relaunchApp();
    // The new instance is started before the quit is requested, in that order.
    EXPECT_EQ(relauncher->requests(), (std::vector<std::string> { "start", "quit" }));
}
