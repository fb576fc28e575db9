// Runs the built program as a child process on a chosen simulated machine and reads back the line
// log it wrote.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Diagnostics/ProbeRunner.h"
#include "Diagnostics/ProbeWait.h"
#include "Platform/Sim/SimulatedMachine.h"

struct ProbeRun {
    int exitStatus = -1; // -1: the child did not exit normally
    std::vector<std::string> lines; // the log file split at "\n"
    std::string text; // the log file as written

    // `tavrine <mode switch> <log path>` with TAVRINE_SIM set to the profile; the log goes to a
    // fresh file in the test's temporary folder.
    static ProbeRun run(const std::string& modeSwitch, const std::string& profile);
    // The probe itself in this process, on a stepped machine of the profile (see below).
    static ProbeRun stepped(const std::string& profile, const Probe& probe);

    bool has(const std::string& line) const;
};

// A stepped machine of a built-in profile or a profile file, installed as the process's hardware; a
// probe run on it with steppedWait advances its clock instead of sleeping.
std::shared_ptr<SimulatedMachine> installSteppedMachine(const std::string& profile);
ProbeWait steppedWait(const std::shared_ptr<SimulatedMachine>& machine);
