// The privileged runner of the simulated machine. It never runs anything: it recognises the two
// driver installations the program asks for (the bundled copy's script, read when the run starts,
// and Homebrew's "install --cask blackhole-2ch"), installs the driver on the current simulated
// machine and then reports like the real tool, after a short delay and from a thread of its own.
// Anything else ends with status 1. Tests can script the next answer or a launch failure.
#pragma once

#include <chrono>
#include <deque>
#include <mutex>

#include "Platform/PrivilegedRunner.h"

class SimulatedPrivilegedRunner : public PrivilegedRunner {
public:
    struct Answer {
        int status = 0;
        std::string output;
    };
    // What a run was asked to do.
    struct Request {
        std::string executable;
        std::vector<std::string> arguments;
        std::string scriptPath; // the script file handed to the shell, when there was one
        std::string scriptText; // its text when the run started
        std::string driver; // the driver recognised, or empty
    };

    explicit SimulatedPrivilegedRunner(std::chrono::milliseconds delay = std::chrono::milliseconds(300));

    std::optional<std::string> run(const std::string& executable, const std::vector<std::string>& arguments,
        Termination onTermination) override;

    // The next run ends with this answer and installs nothing (e.g. the password dialog was
    // cancelled: status 1, "execution error: User canceled. (-128)").
    void scriptAnswer(Answer answer);
    // The next run fails to start with this description.
    void scriptLaunchFailure(std::string description);
    void setDelay(std::chrono::milliseconds delay);
    std::vector<Request> requests() const;

private:
    mutable std::mutex mutex_;
    std::chrono::milliseconds delay_;
    std::deque<Answer> answers_;
    std::deque<std::string> launchFailures_;
    std::vector<Request> requests_;
};
