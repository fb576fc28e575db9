// Runs a system tool that asks the user for administrator rights (the script runner of the driver
// installation). The default on this machine is SimulatedPrivilegedRunner, which runs nothing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PrivilegedRunner {
public:
    // status: the tool's exit status (0 is success); output: its standard output and standard error
    // together, as bytes.
    using Termination = std::function<void(int status, std::string output)>;

    virtual ~PrivilegedRunner() = default;
    // Starts the tool and returns at once. On success `onTermination` runs exactly once, on a thread
    // of the runner's own, when the tool ended; a launch failure returns its description and the
    // handler never runs.
    virtual std::optional<std::string> run(
        const std::string& executable, const std::vector<std::string>& arguments, Termination onTermination)
        = 0;
};

// The process's current runner; a SimulatedPrivilegedRunner until another is installed.
PrivilegedRunner& privilegedRunner();
void installPrivilegedRunner(std::shared_ptr<PrivilegedRunner> runner);
