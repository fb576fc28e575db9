/*
 * Builds a ProbeRun in one of two ways and reads its log back afterwards. run starts the
 * executable as a child process, passing a mode switch and a fresh log path. stepped runs a probe
 * in this process on a stepped simulated machine and writes through a LineLog. Both read the whole
 * log file as text and split it into lines, which has then searches for an exact match.
 */
#include "Diagnostics/ProbeRun.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "TavrineProcess.h"

namespace {

// The name joins the switch without its first two characters, the process id and a per-process
// counter. For example, "--stepped" in process 812 on the third call gives "stepped-812-2.log".
// modeSwitch needs at least two characters, or substr throws.
std::filesystem::path freshLogPath(const std::string& modeSwitch)
{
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
    ProbeRun result;
    result.exitStatus = runTavrine({ modeSwitch, log.string() }, profile).status;
    // If the child wrote no log, this read yields nothing, and text and lines stay empty.
    std::ifstream in(log, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    result.text = content.str();
    result.lines = ::lines(result.text);
    return result;
}

ProbeRun ProbeRun::stepped(const std::string& profile, const Probe& probe)
{
    const std::filesystem::path path = freshLogPath("--stepped");
    const auto machine = installSteppedMachine(profile);
    ProbeRun result;
    {
        LineLog log(path.string());
        result.exitStatus = probe(log, steppedWait(machine));
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    result.text = content.str();
    result.lines = ::lines(result.text);
    return result;
}

bool ProbeRun::has(const std::string& line) const
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::shared_ptr<SimulatedMachine> installSteppedMachine(const std::string& profile)
{
    // A name that is not a built-in profile is read as a profile file path.
    const auto builtin = SimProfile::builtin(profile);
    auto machine = std::make_shared<SimulatedMachine>(
        builtin ? *builtin : SimProfile::fromFile(profile), SimClockMode::stepped);
    SimulatedMachine::install(machine);
    return machine;
}

ProbeWait steppedWait(const std::shared_ptr<SimulatedMachine>& machine)
{
    // The lambda holds its own shared pointer, so the machine outlives the caller's copy for as
    // long as the wait exists.
    return [machine](double seconds) { machine->stepSeconds(seconds); };
}
