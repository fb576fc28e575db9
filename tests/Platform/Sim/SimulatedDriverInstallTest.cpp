// Driver installations on the simulated machine: the machine's hooks, the restart stand-in and the
// simulated privileged runner, which never runs the commands it is handed.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>

#include "Platform/MachineRestart.h"
#include "Platform/Sim/SimulatedPrivilegedRunner.h"
#include "SimTestSupport.h"
#include "support/TempFolder.h"

using namespace simtest;

namespace {

// Both fields keep their defaults (status -1, empty output) when runAndWait gives up, so a launch
// failure or a timeout reads as a non-zero status.
struct RunnerEnded {
    int status = -1;
    std::string output;
};

// Turns the runner's callback into a blocking call with a 10-second bound. The promise sits behind
// a shared_ptr copied into the callback, so it stays alive even if the callback fires after this
// function has returned on timeout.
RunnerEnded runAndWait(SimulatedPrivilegedRunner& runner, const std::vector<std::string>& arguments)
{
    auto promise = std::make_shared<std::promise<RunnerEnded>>();
    auto ended = promise->get_future();
    const auto failure
        = runner.run("/usr/bin/osascript", arguments, [promise](int status, std::string output) {
              promise->set_value({ status, std::move(output) });
          });
    // run returns an optional failure text. When that text is set, the launch failed and the
    // callback is not called (RunnerAnswersAsScripted checks this), so waiting on the future would
    // be pointless.
    EXPECT_FALSE(failure);
    if (failure || ended.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return {};
    return ended.get();
}

// Builds osascript arguments that run a shell command with administrator privileges. The command
// goes between the quotes as given: administrator("/sbin/reboot") yields {"-e", "do shell script
// \"/sbin/reboot\" with administrator privileges"}.
std::vector<std::string> administrator(const std::string& shellCommand)
{
    return { "-e", "do shell script \"" + shellCommand + "\" with administrator privileges" };
}

void writeFile(const std::filesystem::path& path, const std::string& text)
{
    // Binary mode writes the text byte for byte. The temporary stream is flushed and closed at the
    // end of this statement, so the file is complete when the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

}

// Counts device-list notifications through a listener on the system's "dev#". Each first install
// must add exactly one device and one notification, and a repeated install must add neither.
TEST(SimulatedDriverInstall, InstallingADriverAddsItsLoopbackDeviceOnce)
{
    auto m = stepped("no-loopback");
    int deviceLists = 0;
    ListenerToken token = 0;
    ASSERT_EQ(
        m->addPropertyListener(
            kSystemObject, { fourCC("dev#") }, nullptr, [&](ObjectID, auto&) { ++deviceLists; }, &token),
        0);

    struct Case {
        const char* driver;
        const char* uid;
        const char* name;
        uint32_t channels;
    };
    // The two cases differ in channel count (2 and 16), so the checks show that each driver yields
    // its own device layout.
    for (const Case& c : { Case { "BlackHole2ch.driver", "BlackHole2ch_UID", "BlackHole 2ch", 2 },
             Case { "BlackHole16ch.driver", "BlackHole16ch_UID", "BlackHole 16ch", 16 } }) {
        SCOPED_TRACE(c.driver);
        const int before = deviceLists;
        // The "no-loopback" profile starts without either device, and deviceID answers 0 for an
        // unknown UID.
        ASSERT_EQ(m->deviceID(c.uid), 0u);
        ASSERT_TRUE(m->installDriver(c.driver));
        const ObjectID id = m->deviceID(c.uid);
        ASSERT_NE(id, 0u);
        EXPECT_EQ(text(*m, id, "lnam"), c.name);
        EXPECT_EQ(value<uint32_t>(*m, id, "tran"), fourCC("virt"));
        EXPECT_EQ(channels(*m, id, Scope::input), c.channels);
        EXPECT_EQ(channels(*m, id, Scope::output), c.channels);
        EXPECT_EQ(deviceLists, before + 1);

        ASSERT_TRUE(m->installDriver(c.driver)); // already there: nothing changes
        EXPECT_EQ(m->deviceID(c.uid), id);
        EXPECT_EQ(deviceLists, before + 1);
    }
    // A driver name the machine does not know is refused.
    EXPECT_FALSE(m->installDriver("Other.driver"));
    m->removePropertyListener(kSystemObject, { fourCC("dev#") }, token);
}

TEST(SimulatedDriverInstall, PendingInstallationsTakeEffectAtTheRestart)
{
    auto m = stepped("no-loopback");
    // Registers this machine, so MachineRestart::request below acts on it.
    SimulatedMachine::install(m);
    m->addPendingDriverInstall("BlackHole16ch.driver");
    // Adding the same pending driver twice keeps a single entry, as the next check shows.
    m->addPendingDriverInstall("BlackHole16ch.driver");
    EXPECT_EQ(m->pendingDriverInstalls(), std::vector<std::string> { "BlackHole16ch.driver" });
    EXPECT_EQ(m->deviceID("BlackHole16ch_UID"), 0u);

    MachineRestart::request();
    EXPECT_NE(m->deviceID("BlackHole16ch_UID"), 0u);
    EXPECT_TRUE(m->pendingDriverInstalls().empty());
    // Nothing is left to complete after the restart, so the count is 0.
    EXPECT_EQ(m->completePendingDriverInstalls(), 0u);
}

TEST(SimulatedDriverInstall, RunnerInstallsWhatItRecognisesAndRunsNothing)
{
    auto m = stepped("no-loopback");
    SimulatedMachine::install(m);
    TempFolder folder("runner");
    // The directory name holds a space and a dollar sign. In the script below it is written as
    // "Res \$x" inside double quotes, which a shell reads as a literal $.
    const auto driver = folder.path() / "Res $x" / "BlackHole16ch.driver";
    std::filesystem::create_directories(driver);
    const auto script = folder.path() / "copy.sh";
    const auto marker = folder.path() / "ran";
    // Were it run, the script would leave a marker.
    writeFile(script,
        "touch \"" + marker.string() + "\"\n/usr/bin/ditto \"" + (folder.path() / "Res \\$x").string()
            + "/BlackHole16ch.driver\" \"/Library/Audio/Plug-Ins/HAL/BlackHole16ch.driver\"\n");
    const auto brew = folder.path() / "brew";
    writeFile(brew, "#!/bin/sh\ntouch \"" + marker.string() + "\"\n");
    // The brew file exists and is executable like a real one; running it would leave the marker.
    // The later test removes it and expects a failure.
    std::filesystem::permissions(brew, std::filesystem::perms(0755));

    SimulatedPrivilegedRunner runner(std::chrono::milliseconds(0));
    // The bash-and-copy shape is recognised, and the 16-channel device appears even though the
    // script never runs.
    RunnerEnded copied = runAndWait(runner, administrator("/bin/bash " + script.string()));
    EXPECT_EQ(copied.status, 0);
    EXPECT_NE(m->deviceID("BlackHole16ch_UID"), 0u);

    // The cask name blackhole-2ch maps to the 2-channel driver. The answer also carries output
    // text.
    RunnerEnded brewed = runAndWait(runner, administrator(brew.string() + " install --cask blackhole-2ch"));
    EXPECT_EQ(brewed.status, 0);
    EXPECT_FALSE(brewed.output.empty());
    EXPECT_NE(m->deviceID("BlackHole2ch_UID"), 0u);

    // An unrecognised command gets a non-zero status. The marker is still absent after all three
    // calls, so none of them ran.
    RunnerEnded other = runAndWait(runner, administrator("/sbin/reboot"));
    EXPECT_NE(other.status, 0);
    EXPECT_FALSE(std::filesystem::exists(marker));

    // Every call is recorded in order, recognised or not. The unrecognised one has an empty
    // driver, and the copy request also keeps its script path.
    const auto requests = runner.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].driver, "BlackHole16ch.driver");
    EXPECT_EQ(requests[0].scriptPath, script.string());
    EXPECT_EQ(requests[1].driver, "BlackHole2ch.driver");
    EXPECT_EQ(requests[2].driver, "");
}

TEST(SimulatedDriverInstall, RunnerAnswersAsScripted)
{
    auto m = stepped("no-loopback");
    SimulatedMachine::install(m);
    TempFolder folder("runner");
    const auto brew = folder.path() / "brew";
    writeFile(brew, "#!/bin/sh\n");
    std::filesystem::permissions(brew, std::filesystem::perms(0755));
    const auto command = administrator(brew.string() + " install --cask blackhole-2ch");

    SimulatedPrivilegedRunner runner(std::chrono::milliseconds(0));
    // A scripted answer is returned verbatim and installs nothing, even for a command the runner
    // recognises.
    runner.scriptAnswer({ 1, "execution error: User canceled. (-128)" });
    RunnerEnded cancelled = runAndWait(runner, command);
    EXPECT_EQ(cancelled.status, 1);
    EXPECT_EQ(cancelled.output, "execution error: User canceled. (-128)");
    EXPECT_EQ(m->deviceID("BlackHole2ch_UID"), 0u);

    // A scripted launch failure comes back at once as run's return value, and the completion
    // callback never runs.
    runner.scriptLaunchFailure("Permission denied");
    bool ran = false;
    EXPECT_EQ(runner.run("/usr/bin/osascript", command, [&](int, std::string) { ran = true; }),
        std::optional<std::string>("Permission denied"));
    EXPECT_FALSE(ran);

    // A missing brew fails like the shell would.
    std::filesystem::remove(brew);
    // This call launches normally, so the scripted answer and the launch failure were each used up
    // by one call. The outcome now depends on the brew file alone.
    EXPECT_NE(runAndWait(runner, command).status, 0);
    EXPECT_EQ(m->deviceID("BlackHole2ch_UID"), 0u);
}
