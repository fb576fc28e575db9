/*
 * Runs the program binary as a child process in the given mode, with TAVRINE_SIM set to a profile,
 * and reads back the log file it was told to write. run makes a fresh log path, copies the
 * environment without any earlier TAVRINE_SIM, spawns, waits, then splits the log into lines that
 * has() matches whole. The other helpers install a stepped simulated machine and turn a wait in
 * seconds into stepping its clock.
 */
#include "App/ProbeRun.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

extern char** environ;

namespace {

std::filesystem::path freshLogPath(const std::string& modeSwitch)
{
    // With the process id, the counter keeps each run's log apart; "--probe" gives e.g.
    // "probe-1234-0.log", since substr(2) drops the first two characters.
    static std::atomic<int> counter { 0 };
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path folder = tmp ? tmp : "/tmp";
    return folder
        / (modeSwitch.substr(2) + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".log");
}

}

ProbeRun ProbeRun::run(const std::string& modeSwitch, const std::string& profile)
{
    const std::filesystem::path log = freshLogPath(modeSwitch);
    const std::string binary = TAVRINE_BINARY_DIR "/src/tavrine";

    std::vector<std::string> environment;
    // An inherited TAVRINE_SIM is dropped, so the one pushed next is the child's only value.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("TAVRINE_SIM=", 0) != 0)
            environment.push_back(*e);
    environment.push_back("TAVRINE_SIM=" + profile);
    std::vector<std::string> arguments { binary, modeSwitch, log.string() };

    // The pointers stay valid only while the vectors are unchanged; the final null ends each list
    // as posix_spawn requires.
    auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> list;
        for (auto& t : texts)
            list.push_back(t.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);

    ProbeRun result;
    pid_t child = 0;
    if (posix_spawn(&child, binary.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return result;
    int status = 0;
    // A wait cut short by a signal is retried; any other error gives up with no log read.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return result;
    // A child ended by a signal reports -1.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    std::ifstream in(log, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    result.text = content.str();
    std::stringstream lines(result.text);
    for (std::string line; std::getline(lines, line);)
        result.lines.push_back(line);
    return result;
}

bool ProbeRun::has(const std::string& line) const
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::shared_ptr<SimulatedMachine> installSteppedMachine(const std::string& profile)
{
    auto machine = std::make_shared<SimulatedMachine>(*SimProfile::builtin(profile), SimClockMode::stepped);
    SimulatedMachine::install(machine);
    return machine;
}

ProbeWait steppedWait(const std::shared_ptr<SimulatedMachine>& machine)
{
    // The copied shared_ptr keeps the machine alive as long as the wait.
    return [machine](double seconds) { machine->stepSeconds(seconds); };
}
