// Starting the program anew, with harmless real programs in place of the program itself.
#include "Platform/AppRelauncher.h"
#include "Platform/DetachedLaunch.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

// A started program writes its parent, its session and its arguments into `file` (in a folder whose
// name has a blank, passed as one argument).
std::vector<std::string> reportingShell(const std::filesystem::path& file)
{
    // The shell reads its own /proc stat line, whose fields run pid, command, state, parent,
    // group, session. `$#` counts the arguments after the `sh` that becomes $0, so the path must
    // arrive as one argument to give 1. The report is written to ".part" and then renamed, so
    // awaitFile sees it only once it is complete.
    return { "sh", "-c",
        "read -r _ _ _ ppid _ sid _ < /proc/$$/stat; echo \"$ppid $sid $#\" > \"$1.part\"; mv \"$1.part\" "
        "\"$1\"",
        "sh", file.string() };
}

// What the program wrote, once it wrote it.
std::string awaitFile(const std::filesystem::path& file)
{
    // Polls every 5 ms for up to 10 seconds, then reads whatever is there. A report that never
    // came shows up as a failed parse or empty text, not as a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}

TEST(DetachedLaunch, ProgramRunsInASessionOfItsOwnAndIsNotOurChild)
{
    TempFolder folder("detached");
    std::filesystem::create_directories(folder.path() / "a b");
    const auto report = folder.path() / "a b" / "report";

    // launchDetached takes the program and its full argument list, with argv[0] first. A positive
    // pid means it started; otherwise `error` says why.
    const auto result = launchDetached("/bin/sh", reportingShell(report));
    ASSERT_GT(result.pid, 0) << result.error;

    std::istringstream fields(awaitFile(report));
    pid_t parent = 0, session = 0;
    int arguments = 0;
    ASSERT_TRUE(fields >> parent >> session >> arguments);
    // A parent other than this process and a session other than ours show that the program was
    // detached from us.
    EXPECT_NE(parent, getpid());
    EXPECT_NE(session, getsid(0));
    EXPECT_EQ(arguments, 1) << "the path with a blank arrived as one argument";
}

TEST(DetachedLaunch, MissingProgramReportsWhy)
{
    // A missing program gives pid 0 and the same wording ErrorText gives ENOENT.
    const auto result = launchDetached("/nonexistent/tavrine", { "tavrine" });
    EXPECT_EQ(result.pid, 0);
    EXPECT_EQ(result.error, "文件或文件夹不存在");
}

TEST(SelfRelauncher, StartsTheGivenProgramThenCallsTheHostsQuit)
{
    TempFolder folder("relaunch");
    std::filesystem::create_directories(folder.path() / "a b");
    const auto report = folder.path() / "a b" / "report";
    int quits = 0;
    // The hook only counts calls, so the test can tell when the host's quit ran.
    SelfRelauncher relauncher("/bin/sh", reportingShell(report), [&] { ++quits; });

    // startNewInstance starts the program without quitting. Only quit() runs the hook, once per
    // call.
    EXPECT_TRUE(relauncher.startNewInstance());
    EXPECT_FALSE(awaitFile(report).empty());
    EXPECT_EQ(quits, 0);
    relauncher.quit();
    EXPECT_EQ(quits, 1);

    // An empty hook is allowed. startNewInstance still reports the launch failure as false.
    SelfRelauncher missing("/nonexistent/tavrine", { "tavrine" }, {});
    EXPECT_FALSE(missing.startNewInstance());
    missing.quit(); // without a hook nothing happens
}

TEST(SelfRelauncher, ByDefaultRunsThisExecutableWithItsOwnArguments)
{
    // With only a hook, the executable is /proc/self/exe and argv is this test process's own,
    // whose argv[0] names the tests_Platform binary.
    SelfRelauncher relauncher([] {});
    EXPECT_EQ(relauncher.executable(), "/proc/self/exe");
    ASSERT_FALSE(relauncher.argv().empty());
    EXPECT_EQ(std::filesystem::path(relauncher.argv().front()).filename(), "tests_Platform");
}
