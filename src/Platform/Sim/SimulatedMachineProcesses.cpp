// The simulated machine's audio processes, and the running applications and process launcher it
// serves from them.
#include "Platform/Sim/SimulatedMachine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// --- Processes ---

pid_t SimulatedMachine::addProcessLocked(
    const SimProcessSpec& spec, SimSignal signal, bool launched, Changes& changes)
{
    // The caller holds mutex_, and the recorded change is fired only after the lock is released.
    // The pid is replaced with a fresh one when it is not positive, is already in use, or equals
    // the real getpid() for any process but the first, the own one. A launched process gets an
    // endFrame equal to its start plus the signal's length at sampleRate_.
    auto p = std::make_unique<SimProcess>();
    p->id = newID();
    p->spec = spec;
    const bool isOwn = ownProcess_ == 0; // the program's own process comes first
    if (spec.pid <= 0 || processByPID(spec.pid) || (!isOwn && spec.pid == getpid()))
        p->spec.pid = freePIDLocked();
    p->signal = std::move(signal);
    p->startFrame = frame_;
    p->launched = launched;
    if (launched)
        p->endFrame = frame_ + p->signal.lengthFrames(sampleRate_);
    const pid_t pid = p->spec.pid;
    processes_.push_back(std::move(p));
    changes.push_back({ kSystemObject, processesAddress });
    return pid;
}

pid_t SimulatedMachine::freePIDLocked()
{
    // The counter skips the real pid and every pid in use, then post-increments. For example, if
    // nextPID_ is 100 and 100 is taken, this returns 101 and leaves nextPID_ at 102.
    while (nextPID_ == getpid() || processByPID(nextPID_))
        ++nextPID_;
    return nextPID_++;
}

void SimulatedMachine::removeProcessLocked(SimProcess* process, Changes& changes)
{
    // Erasing destroys the owning unique_ptr, so process must not be used after this call.
    std::erase_if(processes_, [&](const auto& p) { return p.get() == process; });
    changes.push_back({ kSystemObject, processesAddress });
}

pid_t SimulatedMachine::addProcess(const SimProcessSpec& spec)
{
    // The signal is built before the lock is taken, so its construction does not run under mutex_.
    SimSignal signal(spec.signal);
    Changes changes;
    pid_t pid;
    {
        std::lock_guard lock(mutex_);
        pid = addProcessLocked(spec, std::move(signal), false, changes);
    }
    fire(changes);
    return pid;
}

bool SimulatedMachine::removeProcess(pid_t pid)
{
    Changes changes;
    {
        std::lock_guard lock(mutex_);
        SimProcess* p = processByPID(pid);
        // The program's own process cannot be removed.
        if (!p || p->own)
            return false;
        removeProcessLocked(p, changes);
    }
    fire(changes);
    return true;
}

pid_t SimulatedMachine::relaunchProcess(pid_t pid)
{
    Changes changes;
    pid_t fresh = 0;
    {
        std::lock_guard lock(mutex_);
        SimProcess* p = processByPID(pid);
        if (!p || p->own)
            return 0;
        SimProcessSpec spec = p->spec;
        // A pid of zero makes addProcessLocked pick a fresh pid, and two process-list changes are
        // fired together. The caller gets 0 when the pid is unknown or belongs to the own process.
        spec.pid = 0;
        SimSignal signal = p->signal;
        removeProcessLocked(p, changes);
        fresh = addProcessLocked(spec, std::move(signal), false, changes);
    }
    fire(changes);
    return fresh;
}

bool SimulatedMachine::setProcessPlaying(pid_t pid, bool playing)
{
    Changes changes;
    {
        std::lock_guard lock(mutex_);
        SimProcess* p = processByPID(pid);
        if (!p || p->own)
            return false;
        // A change is reported only when the flag actually flips, but the call returns true either
        // way.
        if (p->spec.playing != playing) {
            p->spec.playing = playing;
            changes.push_back({ p->id, playingAddress });
        }
    }
    fire(changes);
    return true;
}

bool SimulatedMachine::setProcessSignal(pid_t pid, const SimSignalSpec& signal)
{
    SimSignal loaded(signal);
    std::lock_guard lock(mutex_);
    SimProcess* p = processByPID(pid);
    if (!p || p->own)
        return false;
    p->spec.signal = signal;
    p->signal = std::move(loaded);
    // The new signal plays from the current frame, and no change is fired.
    p->startFrame = frame_;
    return true;
}

ObjectID SimulatedMachine::processObject(pid_t pid) const
{
    std::lock_guard lock(mutex_);
    SimProcess* p = processByPID(pid);
    return p ? p->id : 0;
}

ObjectID SimulatedMachine::ownProcessObject() const
{
    std::lock_guard lock(mutex_);
    return ownProcess_;
}

bool SimulatedMachine::isProcessMuted(pid_t pid) const
{
    std::lock_guard lock(mutex_);
    SimProcess* p = processByPID(pid);
    return p && processMutedLocked(*p);
}

bool SimulatedMachine::processMutedLocked(const SimProcess& process) const
{
    // A process counts as muted when any tap with a muteBehavior of 1 includes its object id.
    for (auto& t : taps_)
        if (t->description.muteBehavior == 1 && t->includes(process.id))
            return true;
    return false;
}

bool SimulatedMachine::processPlaysLocked(const SimProcess& process) const
{
    // The own process plays once any callback has started; any other process needs both its
    // playing flag and a playable signal.
    if (process.own)
        return anyCallbackStartedLocked();
    return process.spec.playing && process.signal.playable();
}

// --- RunningApplications ---

namespace {
RunningApplication runningApplication(const SimProcess& p)
{
    return { p.spec.pid, p.spec.name, p.spec.bundleID, p.spec.bundlePath, p.spec.activationPolicy };
}
}

std::optional<RunningApplication> SimulatedMachine::application(pid_t pid)
{
    std::lock_guard lock(mutex_);
    SimProcess* p = processByPID(pid);
    if (!p || !p->spec.application)
        return std::nullopt;
    return runningApplication(*p);
}

std::vector<RunningApplication> SimulatedMachine::applications(const std::string& bundleIdentifier)
{
    std::lock_guard lock(mutex_);
    std::vector<RunningApplication> result;
    for (auto& p : processes_)
        if (p->spec.application && !bundleIdentifier.empty() && p->spec.bundleID == bundleIdentifier)
            result.push_back(runningApplication(*p));
    return result;
}

std::optional<std::string> SimulatedMachine::executablePath(pid_t pid)
{
    std::lock_guard lock(mutex_);
    SimProcess* p = processByPID(pid);
    if (!p || p->spec.executablePath.empty())
        return std::nullopt;
    return p->spec.executablePath;
}

std::optional<BundleInfo> SimulatedMachine::bundle(const std::string& path)
{
    std::lock_guard lock(mutex_);
    // Returns the first process whose non-empty bundlePath matches, with an empty second field.
    for (auto& p : processes_)
        if (!p->spec.bundlePath.empty() && p->spec.bundlePath == path)
            return BundleInfo { p->spec.bundleID, "", p->spec.name };
    return std::nullopt;
}

// --- ProcessLauncher ---

LaunchResult SimulatedMachine::launch(
    const std::string& executable, const std::vector<std::string>& arguments)
{
    // Only this one executable can be launched; any other returns pid 0 and a message.
    if (executable != "/usr/bin/afplay")
        return { 0, "The file “" + executable + "” doesn’t exist." };
    float volume = 1.0f;
    std::string file;
    for (size_t i = 0; i < arguments.size(); ++i) {
        // A "-v" with a value parses a volume: "-v 20" clamps to 16, and "-v x" parses no digits,
        // so the volume stays at 1. A trailing "-v" with no value is taken as the file name, and
        // the last plain argument wins.
        if (arguments[i] == "-v" && i + 1 < arguments.size()) {
            char* end = nullptr;
            const std::string& text = arguments[++i];
            float v = std::strtof(text.c_str(), &end);
            if (end != text.c_str())
                volume = std::clamp(v, 0.0f, 16.0f);
        } else {
            file = arguments[i];
        }
    }
    SimProcessSpec spec;
    spec.executablePath = executable;
    spec.application = false;
    spec.playing = true;
    spec.signal = SimSignalSpec::wav(file, volume);
    SimSignal signal(spec.signal);
    // A player that cannot read its file says why on its error output, as the real one does, and
    // ends at once without playing.
    if (!signal.playable())
        std::fprintf(stderr, "afplay: %s: %s\n", file.c_str(), signal.problem().c_str());
    Changes changes;
    pid_t pid;
    {
        std::lock_guard lock(mutex_);
        // An unreadable file still gets a fresh pid, but no process is added, so isRunning reports
        // it as already ended.
        if (!signal.playable())
            return { freePIDLocked(), "" };
        pid = addProcessLocked(spec, std::move(signal), true, changes);
    }
    fire(changes);
    return { pid, "" };
}

bool SimulatedMachine::isRunning(pid_t pid)
{
    std::lock_guard lock(mutex_);
    SimProcess* p = processByPID(pid);
    // Only processes started through launch count as running.
    return p && p->launched;
}

void SimulatedMachine::terminate(pid_t pid)
{
    Changes changes;
    {
        std::lock_guard lock(mutex_);
        SimProcess* p = processByPID(pid);
        // Processes not started through launch are left untouched.
        if (!p || !p->launched)
            return;
        removeProcessLocked(p, changes);
    }
    fire(changes);
}
