// The driver installer end to end on a simulated machine without a loopback device: fake driver
// copies in a private resources folder, the simulated privileged runner (or one that runs a real,
// harmless command), fake Homebrew executables and the recording workspace.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "Audio/AppPaths.h"
#include "Audio/DriverScripts.h"
#include "Audio/SinkInstaller.h"
#include "Audio/SteppedMachine.h"
#include "Audio/TestEnvironment.h"
#include "Platform/ChildProcess.h"
#include "Platform/HomebrewCandidates.h"
#include "Platform/MachineRestart.h"
#include "Platform/MainQueue.h"
#include "Platform/Sim/SimulatedPrivilegedRunner.h"
#include "Platform/Workspace.h"
#include "support/FileModes.h"
#include "support/LongPath.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The expected copy script, with TARGET and SOURCE placeholders that filled replaces. It removes
// any earlier copy, copies with ditto, clears the quarantine attribute and restarts the audio
// daemon, and the last two steps tolerate failure.
const std::string copyScriptTemplate
    = "#!/bin/bash\nset -e\nDST=\"/Library/Audio/Plug-Ins/HAL\"\n"
      "mkdir -p \"$DST\"\nrm -rf \"TARGET\"\n/usr/bin/ditto \"SOURCE\" \"TARGET\"\n"
      "/usr/bin/xattr -dr com.apple.quarantine \"TARGET\" 2>/dev/null || true\n"
      "/bin/launchctl kickstart -k system/com.apple.audio.coreaudiod 2>/dev/null || "
      "/usr/bin/killall -9 coreaudiod 2>/dev/null || true\nexit 0";

// The expected Terminal script, with NAME and SOURCE placeholders; its messages stay verbatim
// because the test compares whole texts.
const std::string terminalScriptTemplate
    = "#!/bin/bash\nset -e\necho \"→ 安装 BlackHole（需要输入一次管理员密码）\"\n"
      "sudo rm -rf \"/Library/Audio/Plug-Ins/HAL/NAME\"\nsudo cp -R \"SOURCE\" "
      "\"/Library/Audio/Plug-Ins/HAL/NAME\"\n"
      "sudo killall coreaudiod || true\necho\necho \"✅ BlackHole 已安装\"\n"
      "echo \"请回到 Tavrine，并在提示里点击「立即重启」，或手动重启 Mac 使驱动生效。\"\n"
      "read -n 1 -s -r -p \"按任意键关闭此窗口…\"";

// Replaces every occurrence of each key in turn, resuming the search after the inserted value so
// that a value containing its own key is not replaced again. Keys apply in the order given, so a
// later key can match text that an earlier value inserted.
std::string filled(std::string text, const std::vector<std::pair<std::string, std::string>>& values)
{
    for (const auto& [key, value] : values)
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    return text;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes a file and gives it mode 0755, which the brew lookup below needs before it counts the
// file as executable.
void writeExecutable(const fs::path& path, const std::string& text = "#!/bin/sh\n")
{
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, fs::perms(0755));
}

// What a completion received, and where.
struct Outcome {
    bool called = false;
    bool ok = false;
    std::string output;
    std::thread::id thread;
    int calls = 0;

    // The completion captures this, so the Outcome must outlive any run it is passed to; calls
    // counts the reports, to catch a second one.
    SinkInstaller::Completion completion()
    {
        return [this](bool success, std::string text) {
            called = true;
            ok = success;
            output = std::move(text);
            thread = std::this_thread::get_id();
            ++calls;
        };
    }
    // Runs the main queue until the completion came.
    bool await()
    {
        // Drains the main queue repeatedly, since the installer reports there, and sleeps briefly
        // only when nothing was pending; the deadline turns a lost report into a failed check.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!called && std::chrono::steady_clock::now() < deadline) {
            if (MainQueue::runPending() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return called;
    }
};

// Runs the command the installer hands over as `/bin/sh -c script` instead, through the real
// child-process layer, and keeps the script the installer wrote.
class ShellRunner : public PrivilegedRunner {
public:
    explicit ShellRunner(std::string script)
        : script_(std::move(script))
    {
    }
    // Ignores the executable and arguments it is given and runs its fixed script instead, so real
    // output size, exit status and encoding reach the installer.
    std::optional<std::string> run(
        const std::string&, const std::vector<std::string>&, Termination done) override
    {
        return ChildProcess::launch("/bin/sh", { "-c", script_ }, std::move(done));
    }

private:
    std::string script_;
};

class SinkInstallerTest : public ::testing::Test {
protected:
    // Both driver folders exist in the private resources folder before each test. The simulated
    // runner answers with no delay, and brew is looked up only at two paths under tools, which
    // start out missing.
    void SetUp() override
    {
        fs::create_directories(resources.path() / SinkInstaller::driver2ch / "Contents");
        fs::create_directories(resources.path() / SinkInstaller::driver16ch / "Contents");
        runner = std::make_shared<SimulatedPrivilegedRunner>(std::chrono::milliseconds(0));
        installPrivilegedRunner(runner);
        installWorkspace(workspace);
        HomebrewCandidates::replace({ tools.path() / "opt-brew", tools.path() / "local-brew" });
    }
    // Restores the global services and runs whatever is still posted, so no completion from this
    // test runs during the next.
    void TearDown() override
    {
        HomebrewCandidates::restore();
        installPrivilegedRunner(nullptr);
        installWorkspace(nullptr);
        MainQueue::runPending();
    }
    // Only the script files of installations still running may be in the temporary folder.
    static std::vector<fs::path> leftoverScripts()
    {
        // Walks the whole temporary directory for files with the installer's script name, which
        // the tests use to check that a run removed its own.
        std::vector<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(fs::temp_directory_path()))
            if (entry.path().filename() == "tavrine-install-driver.sh")
                found.push_back(entry.path());
        return found;
    }

    TempFolder home { "home" }; // each test's Terminal script and log start afresh
    ScopedEnv homeEnv { "HOME", home.path().c_str() };
    TempFolder resources { "resources" };
    TempFolder tools { "tools" };
    ScopedEnv resourcesEnv { "TAVRINE_RESOURCES", resources.path().c_str() };
    // The no-loopback machine starts each test without any loopback device, so only an install
    // makes one appear.
    std::shared_ptr<SimulatedMachine> machine = audiotest::installStepped("no-loopback");
    std::shared_ptr<SimulatedPrivilegedRunner> runner;
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
};

}

TEST_F(SinkInstallerTest, BundledCopyRunsTheCopyScriptWithAdministratorRights)
{
    Outcome outcome;
    SinkInstaller::installBundled("BlackHole16ch.driver", outcome.completion());
    EXPECT_FALSE(outcome.called) << "a started run reports later, on the main queue";
    ASSERT_TRUE(outcome.await());
    EXPECT_TRUE(outcome.ok) << outcome.output;
    EXPECT_EQ(outcome.thread, std::this_thread::get_id());
    // The device is expected as soon as the report arrives, so the completion must not be posted
    // before the simulated install has finished.
    EXPECT_NE(machine->deviceID("BlackHole16ch_UID"), 0u) << "the device is there when the report comes";

    const auto requests = runner->requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string source = (resources.path() / "BlackHole16ch.driver").string();
    EXPECT_EQ(requests[0].scriptText,
        filled(copyScriptTemplate,
            { { "TARGET", "/Library/Audio/Plug-Ins/HAL/BlackHole16ch.driver" }, { "SOURCE", source } }));
    EXPECT_EQ(requests[0].executable, "/usr/bin/osascript");
    // The script runs through osascript's do shell script with administrator privileges, and the
    // script path is handed to bash as an argument.
    EXPECT_EQ(requests[0].arguments,
        (std::vector<std::string> { "-e",
            "do shell script \"/bin/bash " + requests[0].scriptPath + "\" with administrator privileges" }));

    // The script sits alone in a private folder of its own, and both are gone after the run.
    const fs::path script = requests[0].scriptPath;
    EXPECT_EQ(script.filename(), "tavrine-install-driver.sh");
    // The script's parent is a folder directly inside the temporary directory, and that folder
    // must be deleted after the run.
    EXPECT_EQ(script.parent_path().parent_path(), fs::temp_directory_path());
    EXPECT_FALSE(fs::exists(script.parent_path()));
}

TEST_F(SinkInstallerTest, ScriptTextsWithPlainPaths)
{
    // The script builders are checked on their own with plain paths, where no quoting changes
    // anything.
    EXPECT_EQ(DriverScripts::copyScript("/Applications/Tavrine.app/Contents/Resources/BlackHole2ch.driver",
                  "/Library/Audio/Plug-Ins/HAL/BlackHole2ch.driver"),
        filled(copyScriptTemplate,
            { { "TARGET", "/Library/Audio/Plug-Ins/HAL/BlackHole2ch.driver" },
                { "SOURCE", "/Applications/Tavrine.app/Contents/Resources/BlackHole2ch.driver" } }));
    EXPECT_EQ(DriverScripts::withAdministratorPrivileges(
                  DriverScripts::bashCommand("/tmp/tavrine-install-driver.sh")),
        "do shell script \"/bin/bash /tmp/tavrine-install-driver.sh\" with administrator privileges");
    EXPECT_EQ(
        DriverScripts::withAdministratorPrivileges(DriverScripts::brewCommand("/opt/homebrew/bin/brew")),
        "do shell script \"/opt/homebrew/bin/brew install --cask blackhole-2ch\" with administrator "
        "privileges");
    EXPECT_EQ(DriverScripts::terminalScript("BlackHole16ch.driver",
                  "/Applications/Tavrine.app/Contents/Resources/BlackHole16ch.driver"),
        filled(terminalScriptTemplate,
            { { "NAME", "BlackHole16ch.driver" },
                { "SOURCE", "/Applications/Tavrine.app/Contents/Resources/BlackHole16ch.driver" } }));
}

TEST_F(SinkInstallerTest, SpecialPathsAreQuotedForEveryLayer)
{
    struct Case {
        const char* folder;
        const char* inScript; // the folder as it stands between double quotes in the scripts
    };
    // Each folder name carries a character that a double-quoted shell context would interpret. The
    // expected text backslash-escapes quote, backslash, dollar and backquote, and leaves blanks
    // and single quotes as they are.
    const Case cases[] = {
        { "with \"quote\"", "with \\\"quote\\\"" },
        { "with \\backslash", "with \\\\backslash" },
        { "with $HOME", "with \\$HOME" },
        { "with `id`", "with \\`id\\`" },
        { "with blank and 'single'", "with blank and 'single'" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path folder = resources.path() / c.folder;
        fs::create_directories(folder / "BlackHole2ch.driver");
        ScopedEnv env("TAVRINE_RESOURCES", folder.c_str());
        // quotedSource is not a real path; it is the escaped form expected to appear verbatim in
        // both scripts.
        const std::string quotedSource = (resources.path() / c.inScript / "BlackHole2ch.driver").string();

        // The simulated runner reads the path back through both layers and finds the real copy.
        Outcome outcome;
        SinkInstaller::installBundled("BlackHole2ch.driver", outcome.completion());
        ASSERT_TRUE(outcome.await());
        EXPECT_TRUE(outcome.ok) << outcome.output;
        EXPECT_NE(runner->requests().back().scriptText.find("/usr/bin/ditto \"" + quotedSource + "\" "),
            std::string::npos);

        // The Terminal script is written to the application-support folder and checked for the
        // same escaping.
        SinkInstaller::installViaTerminal("BlackHole2ch.driver");
        EXPECT_NE(readFile(AppPaths::appSupport() / "install-blackhole.command")
                      .find("sudo cp -R \"" + quotedSource + "\" "),
            std::string::npos);
    }
}

TEST_F(SinkInstallerTest, PathsWithControlCharactersAreRefused)
{
    // A newline in the path makes each route refuse: the bundled install, the Terminal script and
    // the brew install all report failure at once, and neither the runner nor the workspace is
    // used.
    const fs::path folder = resources.path() / "line\nbreak";
    fs::create_directories(folder / "BlackHole2ch.driver");
    ScopedEnv env("TAVRINE_RESOURCES", folder.c_str());

    Outcome outcome;
    SinkInstaller::installBundled("BlackHole2ch.driver", outcome.completion());
    EXPECT_TRUE(outcome.called) << "refused at once";
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.output.empty());

    int opened = -1;
    SinkInstaller::installViaTerminal("BlackHole2ch.driver", [&](bool ok) { opened = ok; });
    EXPECT_EQ(opened, 0);

    writeExecutable(tools.path() / "opt-brew");
    // The first candidate has a newline in its name and is made executable; the brew install must
    // refuse rather than fall back to the second candidate, or the runner would receive a request.
    HomebrewCandidates::replace({ tools.path() / "opt\nbrew", tools.path() / "opt-brew" });
    std::ofstream(tools.path() / "opt\nbrew") << "";
    fs::permissions(tools.path() / "opt\nbrew", fs::perms(0755));
    Outcome brewed;
    SinkInstaller::installWithBrew(brewed.completion());
    EXPECT_TRUE(brewed.called);
    EXPECT_FALSE(brewed.ok);

    EXPECT_TRUE(runner->requests().empty());
    EXPECT_TRUE(workspace->openedFiles().empty());
}

// Availability is read from the file system on each call, so removing or adding a driver entry
// changes the answers at once.
TEST_F(SinkInstallerTest, ResourcesAreLookedUpOnEveryCall)
{
    EXPECT_TRUE(SinkInstaller::canInstallBundled());
    EXPECT_TRUE(SinkInstaller::canInstall16ch());
    EXPECT_EQ(
        SinkInstaller::bundledDriverURL("BlackHole2ch.driver"), resources.path() / "BlackHole2ch.driver");

    fs::remove_all(resources.path() / "BlackHole16ch.driver");
    EXPECT_FALSE(SinkInstaller::canInstall16ch());
    EXPECT_TRUE(SinkInstaller::canInstallBundled());
    EXPECT_FALSE(SinkInstaller::bundledDriverURL("Missing.driver"));

    // A plain file of that name counts too.
    std::ofstream(resources.path() / "BlackHole16ch.driver") << "";
    EXPECT_TRUE(SinkInstaller::canInstall16ch());

    {
        // No resources folder at all.
        ScopedEnv missing("TAVRINE_RESOURCES", (resources.path() / "missing").c_str());
        EXPECT_FALSE(SinkInstaller::canInstallBundled());
        EXPECT_FALSE(SinkInstaller::canInstall16ch());
    }
}

// The program as built has both driver copies in the resources beside it, where it looks when
// TAVRINE_RESOURCES is not set: both are offered, and each installs its device.
TEST_F(SinkInstallerTest, TheBuiltProgramCarriesBothDriverCopies)
{
    // TAVRINE_BINARY_DIR is a compile-time path, and the resources folder under it is where the
    // build places both driver copies.
    ScopedEnv built("TAVRINE_RESOURCES", TAVRINE_BINARY_DIR "/src/Resources");
    EXPECT_TRUE(SinkInstaller::canInstallBundled());
    EXPECT_TRUE(SinkInstaller::canInstall16ch());
    for (const auto& [driver, uid] : { std::pair { SinkInstaller::driver2ch, "BlackHole2ch_UID" },
             std::pair { SinkInstaller::driver16ch, "BlackHole16ch_UID" } }) {
        SCOPED_TRACE(driver);
        Outcome outcome;
        SinkInstaller::installBundled(driver, outcome.completion());
        ASSERT_TRUE(outcome.await());
        EXPECT_TRUE(outcome.ok) << outcome.output;
        EXPECT_NE(machine->deviceID(uid), 0u);
    }
}

TEST_F(SinkInstallerTest, MissingOrUnknownDriversFailAtOnceWithoutARun)
{
    fs::remove_all(resources.path() / "BlackHole16ch.driver");
    struct Case {
        const char* driver;
        const char* output; // nothing: any message
    };
    // A known driver that is missing from resources gets a specific message, while an unknown name
    // and a name leading out of the resources folder get any message.
    const Case cases[] = {
        { "BlackHole16ch.driver", "App 内没有内置驱动" },
        { "Other.driver", nullptr },
        { "../BlackHole2ch.driver", nullptr },
    };
    std::ofstream(resources.path() / "Other.driver") << "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        Outcome outcome;
        SinkInstaller::installBundled(c.driver, outcome.completion());
        EXPECT_TRUE(outcome.called);
        EXPECT_FALSE(outcome.ok);
        if (c.output)
            EXPECT_EQ(outcome.output, c.output);
        else
            EXPECT_FALSE(outcome.output.empty());

        int opened = -1;
        SinkInstaller::installViaTerminal(c.driver, [&](bool ok) { opened = ok; });
        EXPECT_EQ(opened, 0);
        // Called again without a completion, to check that a missing callback is tolerated on the
        // failure path.
        SinkInstaller::installViaTerminal(c.driver); // without a completion
    }
    EXPECT_TRUE(runner->requests().empty());
    EXPECT_TRUE(workspace->openedFiles().empty());
    // Nothing may be posted, because these failures report synchronously and leave no queued work.
    EXPECT_EQ(MainQueue::runPending(), 0);
}

TEST_F(SinkInstallerTest, HomebrewCandidatesInOrder)
{
    const fs::path first = tools.path() / "opt-brew";
    const fs::path second = tools.path() / "local-brew";
    // No candidate exists yet, so the lookup fails and the brew install reports its fixed message
    // at once, without a run.
    EXPECT_FALSE(SinkInstaller::brewPath());
    Outcome none;
    SinkInstaller::installWithBrew(none.completion());
    EXPECT_TRUE(none.called);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.output, "没有找到 Homebrew，请改用下载安装");

    writeExecutable(second);
    EXPECT_EQ(SinkInstaller::brewPath(), second.string());
    // A present but non-executable first candidate is skipped; only once it becomes executable
    // does it win over the second.
    std::ofstream(first) << ""; // not executable
    EXPECT_EQ(SinkInstaller::brewPath(), second.string());
    fs::permissions(first, fs::perms(0755));
    EXPECT_EQ(SinkInstaller::brewPath(), first.string());

    Outcome brewed;
    SinkInstaller::installWithBrew(brewed.completion());
    EXPECT_FALSE(brewed.called);
    ASSERT_TRUE(brewed.await());
    EXPECT_TRUE(brewed.ok);
    // The brew command is passed straight to do shell script, with no script file.
    EXPECT_EQ(runner->requests().back().arguments[1],
        "do shell script \"" + first.string()
            + " install --cask blackhole-2ch\" with administrator privileges");
    EXPECT_NE(machine->deviceID("BlackHole2ch_UID"), 0u);
}

TEST_F(SinkInstallerTest, CancelledPasswordReportsTheToolsTextAndRemovesTheScript)
{
    // The runner is scripted to exit with 1 and the tool's text, which must reach the completion
    // unchanged, once, on this thread.
    runner->scriptAnswer({ 1, "execution error: User canceled. (-128)\n" });
    Outcome outcome;
    SinkInstaller::installBundled("BlackHole2ch.driver", outcome.completion());
    EXPECT_FALSE(outcome.called);
    ASSERT_TRUE(outcome.await());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.output, "execution error: User canceled. (-128)\n");
    EXPECT_EQ(outcome.thread, std::this_thread::get_id());
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(machine->deviceID("BlackHole2ch_UID"), 0u);
    // The script's folder is removed on failure too.
    EXPECT_TRUE(leftoverScripts().empty());
}

TEST_F(SinkInstallerTest, LaunchFailureReportsAtOnce)
{
    // A launch failure means no run starts, so the completion comes synchronously with the launch
    // error and nothing is left posted.
    runner->scriptLaunchFailure("Operation not permitted");
    Outcome outcome;
    SinkInstaller::installBundled("BlackHole2ch.driver", outcome.completion());
    EXPECT_TRUE(outcome.called);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.output, "Operation not permitted");
    EXPECT_TRUE(leftoverScripts().empty());

    writeExecutable(tools.path() / "local-brew");
    runner->scriptLaunchFailure("Operation not permitted");
    Outcome brewed;
    SinkInstaller::installWithBrew(brewed.completion());
    EXPECT_TRUE(brewed.called);
    EXPECT_FALSE(brewed.ok);
    EXPECT_EQ(MainQueue::runPending(), 0);
}

TEST_F(SinkInstallerTest, ToolOutputIsReadWhileItRuns)
{
    struct Case {
        const char* script;
        bool ok;
        size_t size;
    };
    // The cases are two megabytes on stdout plus a line on stderr, which would stall a tool
    // writing into a pipe nobody reads; bytes that are not UTF-8, which leave no text; and stderr
    // alone. Sizes count UTF-8 bytes, e.g. 2000000 x's plus "done\n" is 2000005.
    const Case cases[] = {
        { "head -c 2000000 /dev/zero | tr '\\000' x; echo done >&2", true, 2000005 },
        { "printf 'partial\\377'; exit 1", false, 0 }, // not UTF-8: no text
        { "printf '已取消' >&2; exit 1", false, std::string("已取消").size() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        installPrivilegedRunner(std::make_shared<ShellRunner>(c.script));
        Outcome outcome;
        SinkInstaller::installBundled("BlackHole2ch.driver", outcome.completion());
        ASSERT_TRUE(outcome.await());
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(outcome.output.size(), c.size);
        EXPECT_TRUE(leftoverScripts().empty());
    }
}

TEST_F(SinkInstallerTest, TerminalScriptIsWrittenAndHandedToTheWorkspace)
{
    // An older script with other content must be overwritten whole.
    const fs::path script = AppPaths::appSupport() / "install-blackhole.command";
    fs::create_directories(script.parent_path());
    std::ofstream(script) << "old text";

    bool opened = false;
    SinkInstaller::installViaTerminal("BlackHole16ch.driver", [&](bool ok) { opened = ok; });
    EXPECT_TRUE(opened);
    EXPECT_EQ(readFile(script),
        filled(terminalScriptTemplate,
            { { "NAME", "BlackHole16ch.driver" },
                { "SOURCE", (resources.path() / "BlackHole16ch.driver").string() } }));
    EXPECT_EQ(fs::status(script).permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_EQ(workspace->openedFiles(), std::vector<fs::path> { script });
    EXPECT_EQ(MainQueue::runPending(), 0) << "reported at once";

    // Nobody runs it here: the driver appears when the machine restarts.
    EXPECT_EQ(machine->deviceID("BlackHole16ch_UID"), 0u);
    // On restart the simulated machine completes pending driver installs, so the device shows up
    // only afterwards.
    MachineRestart::request();
    EXPECT_NE(machine->deviceID("BlackHole16ch_UID"), 0u);
}

// Whoever may read the Terminal script may run it: who that is, the umask says for a new script,
// and the script it replaces for a rewritten one.
TEST_F(SinkInstallerTest, TerminalScriptMayBeRunByWhoeverMayReadIt)
{
    const fs::path script = AppPaths::appSupport() / "install-blackhole.command";
    struct Case {
        mode_t umask;
        std::optional<fs::perms> earlier;
        fs::perms written;
    };
    // A new script gets 0777 with the umask bits cleared, so 022 gives 0755 and 077 gives 0700. A
    // rewritten one keeps the earlier mode and adds execute wherever read was allowed, whatever
    // the umask; e.g. 0640 becomes 0750.
    const Case cases[] = {
        { 022, std::nullopt, fs::perms(0755) },
        { 077, std::nullopt, fs::perms(0700) },
        { 022, fs::perms(0600), fs::perms(0700) },
        { 022, fs::perms(0640), fs::perms(0750) },
        { 077, fs::perms(0755), fs::perms(0755) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.umask << " " << (c.earlier ? int(*c.earlier) : -1));
        const ScopedUmask umask(c.umask);
        // Removed first, so each case starts either from no script or from the planted earlier
        // one.
        fs::remove(script);
        if (c.earlier) {
            fs::create_directories(script.parent_path());
            std::ofstream(script) << "old text";
            fs::permissions(script, *c.earlier);
        }
        bool opened = false;
        SinkInstaller::installViaTerminal("BlackHole16ch.driver", [&](bool ok) { opened = ok; });
        EXPECT_TRUE(opened);
        EXPECT_EQ(fs::status(script).permissions() & fs::perms::all, c.written);
    }
}

// A failure of the system is told in words: here the private folder, whose name would be longer
// than a path may be.
TEST_F(SinkInstallerTest, AnInstallThatCannotMakeItsFolderSaysWhy)
{
    // A temporary directory about 4080 bytes long leaves no room for the private folder's name
    // within the path limit. Creating the folder fails, and the error is reported in words without
    // any run.
    const fs::path deep = longPath(tools.path(), 4080);
    fs::create_directories(deep);
    const ScopedEnv temporary("TMPDIR", deep.c_str());
    Outcome outcome;
    SinkInstaller::installBundled("BlackHole2ch.driver", outcome.completion());
    ASSERT_TRUE(outcome.await());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.output, "文件名太长");
    EXPECT_TRUE(runner->requests().empty());
}

TEST_F(SinkInstallerTest, TerminalScriptThatCannotBeWrittenOrOpenedReportsFailure)
{
    // A file where the application-support folder belongs.
    fs::create_directories(AppPaths::appSupport().parent_path());
    // Writing the script then fails, so the completion gets false and nothing is opened; the file
    // is removed afterwards so the second half can write.
    std::ofstream(AppPaths::appSupport()) << "";
    bool opened = true;
    SinkInstaller::installViaTerminal("BlackHole2ch.driver", [&](bool ok) { opened = ok; });
    EXPECT_FALSE(opened);
    EXPECT_TRUE(workspace->openedFiles().empty());
    fs::remove(AppPaths::appSupport());

    // The workspace refuses to open the script, so the completion gets false and no driver install
    // is left pending on the machine.
    struct RefusingWorkspace : RecordingWorkspace {
        bool openFile(const fs::path&) override { return false; }
    };
    installWorkspace(std::make_shared<RefusingWorkspace>());
    opened = true;
    SinkInstaller::installViaTerminal("BlackHole2ch.driver", [&](bool ok) { opened = ok; });
    EXPECT_FALSE(opened);
    EXPECT_TRUE(machine->pendingDriverInstalls().empty());
}
