// The built tavrine started as the application, in a home, settings folder, state folder (where
// the simulated machine keeps its drivers), runtime folder and temporary folder of its own, on the
// offscreen display (or the X display the test runs on), with the recording workspace, so that it
// can be started twice, signalled and watched from a test.
#pragma once

#include "support/LongPath.h"
#include "support/TempFolder.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

// The folders one user's copies of the program share.
class AppHome {
public:
    enum class RuntimeFolder {
        Beside, // beside the home
        Deep, // a hundred bytes deeper, too deep for the socket's name to fit beside the lock
    };

    explicit AppHome(RuntimeFolder runtime = RuntimeFolder::Beside)
        : runtime_(runtime == RuntimeFolder::Beside
                ? root_.path() / "runtime"
                : longPath(root_.path() / "runtime", (root_.path() / "runtime").string().size() + 100))
    {
        for (const char* sub : { "home", "config", "state", "tmp" })
            std::filesystem::create_directories(root_.path() / sub);
        std::filesystem::create_directories(runtime_);
        // The runtime folder of a user is private to that user.
        ::chmod(runtime_.c_str(), 0700);
    }

    // The copies started from now on show on the X display of the test's environment.
    void useXDisplay() { platform_ = "xcb"; }

    std::filesystem::path folder(const std::string& sub) const { return root_.path() / sub; }
    const std::filesystem::path& runtime() const { return runtime_; }
    std::filesystem::path appSupport() const
    {
        return folder("home") / "Library/Application Support/Tavrine";
    }

    std::string read(const std::filesystem::path& file) const
    {
        std::ifstream in(file, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }
    std::string log() const { return read(appSupport() / "log.txt"); }
    std::string config() const { return read(appSupport() / "config.json"); }

    std::vector<std::string> environment() const
    {
        std::map<std::string, std::string> vars;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            const auto eq = entry.find('=');
            if (eq != std::string::npos)
                vars[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        vars["HOME"] = folder("home").string();
        vars["XDG_CONFIG_HOME"] = folder("config").string();
        vars["XDG_STATE_HOME"] = folder("state").string();
        vars["XDG_RUNTIME_DIR"] = runtime_.string();
        vars["TMPDIR"] = folder("tmp").string();
        vars["QT_QPA_PLATFORM"] = platform_;
        vars["TAVRINE_RECORDING_WORKSPACE"] = "1";
        vars["TAVRINE_SIM"] = "default";
        // The program finds its resources beside it, as a user's copy does.
        vars.erase("TAVRINE_RESOURCES");
        // In the AddressSanitizer build the program's exit code includes the leak check.
        vars["LSAN_OPTIONS"] = "suppressions=" TAVRINE_SOURCE_DIR "/tests/support/lsan.supp";
        std::vector<std::string> list;
        for (const auto& [k, v] : vars)
            list.push_back(k + "=" + v);
        return list;
    }

private:
    TempFolder root_ { "app-home" };
    std::filesystem::path runtime_;
    std::string platform_ = "offscreen";
};

class AppProcess {
public:
    explicit AppProcess(const AppHome& home, std::vector<std::string> args = {})
    {
        std::vector<std::string> argv { TAVRINE_BINARY_DIR "/src/tavrine" };
        argv.insert(argv.end(), args.begin(), args.end());
        const auto env = home.environment();
        std::vector<char*> argp, envp;
        for (const auto& a : argv)
            argp.push_back(const_cast<char*>(a.c_str()));
        argp.push_back(nullptr);
        for (const auto& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string output = (home.folder("tmp") / "output.txt").string();
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }

    ~AppProcess()
    {
        if (running()) {
            ::kill(pid_, SIGKILL);
            waitExit(std::chrono::seconds(5));
        }
    }

    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    bool running() { return started() && !exitCode_ && !waitExit(std::chrono::milliseconds(0)); }
    void signal(int number) { ::kill(pid_, number); }

    // The exit code once the process ended within the time (-1: ended by a signal).
    std::optional<int> waitExit(std::chrono::milliseconds timeout)
    {
        if (exitCode_ || !started())
            return exitCode_;
        const auto until = std::chrono::steady_clock::now() + timeout;
        do {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return exitCode_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < until);
        return std::nullopt;
    }

private:
    pid_t pid_ = 0;
    std::optional<int> exitCode_;
};

// Waits until the log holds the text `times` times; whether it did within the time.
inline bool waitForLog(
    const AppHome& home, const std::string& text, std::chrono::milliseconds timeout, size_t times = 1)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    do {
        const std::string log = home.log();
        size_t found = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++found;
        if (found >= times)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}
