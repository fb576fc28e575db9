// The login item as the program's autostart entry under a private XDG_CONFIG_HOME.
#include "Audio/LaunchAtLogin.h"
#include "Platform/LoginItemService.h"
#include "Platform/XdgAutostart.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string fileText(const fs::path& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class LaunchAtLoginTest : public ::testing::Test {
protected:
    // LaunchAtLogin acts through whatever service is installed; the XDG autostart one is installed
    // for each test and removed afterwards.
    void SetUp() override { installLoginItemService(autostart); }
    void TearDown() override { installLoginItemService(nullptr); }

    fs::path entry() const { return config.path() / "autostart" / "tavrine-test.desktop"; }

    // Members are built in order, so the folder exists before configEnv points XDG_CONFIG_HOME at
    // its path.
    TempFolder config { "xdg" };
    ScopedEnv configEnv { "XDG_CONFIG_HOME", config.path().c_str() };
    // The command path holds a space, which the written entry must quote in Exec.
    std::shared_ptr<XdgAutostart> autostart = std::make_shared<XdgAutostart>(
        "tavrine-test", std::vector<std::string> { "/opt/Tav rine/tavrine" });
};

}

TEST_F(LaunchAtLoginTest, TurningOnWritesTheEntryAndTurningOffRemovesIt)
{
    // The config folder starts empty, so there is no entry and nothing is enabled.
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
    EXPECT_EQ(LaunchAtLogin::set(true), std::nullopt);
    ASSERT_TRUE(fs::exists(entry()));
    // The exact entry: the quoted command and the desktop's autostart flag set to true.
    EXPECT_EQ(fileText(entry()),
        "[Desktop Entry]\nType=Application\nName=Tavrine\nExec=\"/opt/Tav rine/tavrine\"\n"
        "X-GNOME-Autostart-enabled=true\n");
    EXPECT_TRUE(LaunchAtLogin::isEnabled());

    // Already there: nothing to do.
    EXPECT_EQ(LaunchAtLogin::set(true), std::nullopt);
    EXPECT_TRUE(LaunchAtLogin::isEnabled());

    EXPECT_EQ(LaunchAtLogin::set(false), std::nullopt);
    EXPECT_FALSE(fs::exists(entry()));
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
    // Turning off a second time is no error either; the autostart folder itself stays, only empty.
    EXPECT_EQ(LaunchAtLogin::set(false), std::nullopt);
    // Nothing but the entry itself was ever written.
    EXPECT_EQ(std::distance(fs::directory_iterator(entry().parent_path()), fs::directory_iterator()), 0);
}

TEST_F(LaunchAtLoginTest, AnEntrySwitchedOffByTheDesktopIsNotEnabledAndTurningOnRewritesIt)
{
    // Either line appended to the program's own entry means the desktop switched it off, so
    // isEnabled reports false though the command matches.
    for (const char* switchedOff : { "Hidden=true", "X-GNOME-Autostart-enabled=false" }) {
        fs::create_directories(entry().parent_path());
        std::ofstream(entry()) << autostart->entryText() << switchedOff << "\n";
        EXPECT_FALSE(LaunchAtLogin::isEnabled()) << switchedOff;
        // Off when it is not enabled leaves the desktop's entry alone.
        EXPECT_EQ(LaunchAtLogin::set(false), std::nullopt);
        EXPECT_TRUE(fs::exists(entry()));
        // Turning on rewrites the file to exactly entryText, dropping the appended line.
        EXPECT_EQ(LaunchAtLogin::set(true), std::nullopt);
        EXPECT_EQ(fileText(entry()), autostart->entryText());
        EXPECT_TRUE(LaunchAtLogin::isEnabled());
    }
}

TEST_F(LaunchAtLoginTest, AnEntryOfAnotherCommandIsReplacedWhenTurnedOnAndKeepsItsPermissions)
{
    fs::create_directories(entry().parent_path());
    // An entry whose Exec names another command counts as not enabled.
    std::ofstream(entry()) << "[Desktop Entry]\nType=Application\nExec=\"/old/place/tavrine\"\n";
    fs::permissions(entry(), fs::perms(0600));
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
    EXPECT_EQ(LaunchAtLogin::set(true), std::nullopt);
    EXPECT_EQ(fileText(entry()), autostart->entryText());
    // The rewrite keeps the old file's 0600 mode and leaves exactly one file in the folder, so no
    // temporary copy remains.
    EXPECT_EQ(fs::status(entry()).permissions(), fs::perms(0600));
    EXPECT_EQ(std::distance(fs::directory_iterator(entry().parent_path()), fs::directory_iterator()), 1);
}

TEST_F(LaunchAtLoginTest, AFailedWriteIsReportedAndChangesNothing)
{
    // A plain file where the autostart folder should be.
    std::ofstream(config.path() / "autostart") << "not a folder";
    // The folder cannot be made over a plain file; the message is that path followed by a fixed
    // description, and nothing becomes enabled.
    const auto message = LaunchAtLogin::set(true);
    EXPECT_EQ(message, (config.path() / "autostart").string() + "：路径中有一项不是文件夹");
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
}

// The folder is there but the entry cannot replace what stands at its name: the message names the
// entry and the cause of the failed write.
TEST_F(LaunchAtLoginTest, AFailedEntryWriteNamesItsCause)
{
    // A non-empty folder stands at the entry's name, so the entry cannot replace it; the folder
    // and its content must survive the failed write.
    fs::create_directories(entry() / "inside");
    EXPECT_EQ(LaunchAtLogin::set(true), entry().string() + "：那里是一个文件夹");
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
    EXPECT_TRUE(fs::is_directory(entry() / "inside"));
    // No temporary file of the failed write is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(entry().parent_path()), fs::directory_iterator()), 1);
}

TEST_F(LaunchAtLoginTest, WithoutAnAbsoluteConfigHomeTheEntryGoesUnderHome)
{
    TempFolder home("home");
    const ScopedEnv homeEnv("HOME", home.path().c_str());
    // An empty or relative XDG_CONFIG_HOME is ignored in favour of HOME/.config; entryPath reads
    // the environment on each call, since it changes here after the service was built.
    for (const char* config : { "", "relative/config" }) {
        setenv("XDG_CONFIG_HOME", config, 1);
        EXPECT_EQ(autostart->entryPath(), home.path() / ".config/autostart/tavrine-test.desktop");
    }
    // With XDG_CONFIG_HOME unset the same fallback applies, and set(true) creates the missing
    // folders under HOME.
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(LaunchAtLogin::set(true), std::nullopt);
    EXPECT_TRUE(fs::exists(home.path() / ".config/autostart/tavrine-test.desktop"));
}

namespace {

// A login-item service in a given state that records what it was asked to do.
struct ScriptedLoginItems : LoginItemService {
    // Starts not registered and without a failure; tests set both fields directly.
    LoginItemStatus state = LoginItemStatus::notRegistered;
    std::optional<std::string> failure;
    std::vector<std::string> calls;
    LoginItemStatus status() override { return state; }
    // Each call records its name and returns the scripted failure, which is empty unless a test
    // set one.
    std::optional<std::string> registerApp() override
    {
        calls.push_back("register");
        return failure;
    }
    std::optional<std::string> unregisterApp() override
    {
        calls.push_back("unregister");
        return failure;
    }
};

}

TEST(LaunchAtLogin, ChangesOnlyWhatDiffersFromTheWantedState)
{
    struct Case {
        LoginItemStatus state;
        bool on;
        std::vector<std::string> calls;
    };
    // Only the enabled state counts as on: turning on registers from every other state, and
    // turning off unregisters only from enabled.
    const Case cases[] = {
        { LoginItemStatus::enabled, true, {} },
        { LoginItemStatus::notRegistered, true, { "register" } },
        { LoginItemStatus::requiresApproval, true, { "register" } },
        { LoginItemStatus::notFound, true, { "register" } },
        { LoginItemStatus::enabled, false, { "unregister" } },
        { LoginItemStatus::notRegistered, false, {} },
        { LoginItemStatus::requiresApproval, false, {} },
        { LoginItemStatus::notFound, false, {} },
    };
    for (const auto& c : cases) {
        // A new service per case, so the calls list holds only this case's calls.
        auto items = std::make_shared<ScriptedLoginItems>();
        items->state = c.state;
        installLoginItemService(items);
        EXPECT_EQ(LaunchAtLogin::set(c.on), std::nullopt);
        EXPECT_EQ(items->calls, c.calls) << int(c.state) << " on=" << c.on;

        // A refused change comes back as its description.
        items->failure = "Operation not permitted";
        // The state is unchanged, so the second set makes the same call again and must hand back
        // the service's message as it is; when no call is needed the failure is never reached.
        EXPECT_EQ(LaunchAtLogin::set(c.on), c.calls.empty() ? std::nullopt : items->failure);
    }
    // Removed at the end so later tests do not find this scripted service.
    installLoginItemService(nullptr);
}
