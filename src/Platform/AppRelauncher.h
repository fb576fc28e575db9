// Starting the program anew: a new instance is started, then this one quits. The program installs
// a SelfRelauncher with its quit hook; the stand-in installed by default starts and ends nothing
// and only keeps the requests.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class AppRelauncher {
public:
    virtual ~AppRelauncher() = default;
    // Starts a new instance of this program that outlives this one; whether it started.
    virtual bool startNewInstance() = 0;
    // Ends this instance the way the host ends it.
    virtual void quit() = 0;
};

// Records the requests, in order: "start" and "quit".
class RecordingRelauncher : public AppRelauncher {
public:
    bool startNewInstance() override;
    void quit() override;
    std::vector<std::string> requests() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

// This very program again, detached from this process.
class SelfRelauncher : public AppRelauncher {
public:
    // The running executable with the arguments this process was started with.
    explicit SelfRelauncher(std::function<void()> quit);
    SelfRelauncher(std::string executable, std::vector<std::string> argv, std::function<void()> quit);

    bool startNewInstance() override;
    void quit() override;

    const std::string& executable() const { return executable_; }
    const std::vector<std::string>& argv() const { return argv_; }

    // The argument vector this process was started with (from /proc/self/cmdline).
    static std::vector<std::string> ownArguments();

private:
    std::string executable_;
    std::vector<std::string> argv_;
    std::function<void()> quit_;
};

// The process's current relauncher; a RecordingRelauncher until the host installs its own.
AppRelauncher& appRelauncher();
void installAppRelauncher(std::shared_ptr<AppRelauncher> relauncher);
