// Starts and ends child processes (the command-line tone player of the diagnostics).
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

struct LaunchResult {
    pid_t pid = 0; // above 0 on success
    std::string error; // the failure's description when pid is 0
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    virtual LaunchResult launch(const std::string& executable, const std::vector<std::string>& arguments) = 0;
    virtual bool isRunning(pid_t pid) = 0;
    virtual void terminate(pid_t pid) = 0;
};

ProcessLauncher& processLauncher();
void installProcessLauncher(std::shared_ptr<ProcessLauncher> launcher);
