// Construction, objects, test hooks and injected failures.
#include "Platform/Sim/SimulatedMachine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// Adds the profile's devices, then settles the default output: the profile's UID when that device
// is present, otherwise the usual choice. Changes are collected into a list that is never fired,
// since nothing can listen yet.
SimulatedMachine::SimulatedMachine(const SimProfile& profile, SimClockMode mode)
    : mode_(mode)
    , sampleRate_(profile.sampleRate)
    , bufferFrames_(profile.bufferFrames)
{
    Changes ignored;
    std::lock_guard lock(mutex_);
    for (const SimDeviceSpec& spec : profile.devices)
        addDeviceLocked(spec);
    if (SimDevice* d = deviceByUID(profile.defaultOutput); d && d->present)
        defaultOutput_ = d->id;
    else
        chooseDefaultOutputLocked(ignored);

    SimProcessSpec own;
    own.pid = getpid();
    own.name = "Tavrine";
    own.bundleID = ownBundleID;
    own.bundlePath = ownBundlePath;
    own.executablePath = std::string(ownBundlePath) + "/Contents/MacOS/Tavrine";
    // The program's own process is added before the profile's processes, silent and not launched,
    // and is found as the last entry of processes_ right after it is added.
    addProcessLocked(own, SimSignal(), false, ignored);
    ownProcess_ = processes_.back()->id;
    processes_.back()->own = true;
    for (const SimProcessSpec& spec : profile.processes)
        addProcessLocked(spec, SimSignal(spec.signal), false, ignored);

    ownOut_.configure(2, bufferFrames_);
    // One cycle's length, truncated to whole nanoseconds: 512 frames at 48000 Hz give 10666666 ns.
    period_ = std::chrono::nanoseconds(int64_t(1e9 * bufferFrames_ / sampleRate_));
    if (mode_ == SimClockMode::realTime) {
        epoch_ = std::chrono::steady_clock::now();
        // The clock's first tick is due one period after the epoch, when cycle 0 has ended;
        // stepped mode starts no thread.
        clock_ = std::make_unique<IOThread>([this] { clockTick(); }, period_, epoch_ + period_);
    }
}

SimulatedMachine::~SimulatedMachine()
{
    // The clock thread goes first, so no tick closes a cycle during teardown. Each device's
    // callbacks are stopped and its runner is taken under the lock; settle then waits for them
    // without the lock.
    clock_.reset();
    Stopping stopping;
    {
        std::lock_guard lock(mutex_);
        for (auto& d : devices_) {
            stopProcsLocked(*d, stopping.procs);
            stopping.runners.push_back(takeRunnerLocked(d->id));
        }
    }
    settle(stopping);
    std::vector<std::shared_ptr<DeviceRunner>> finished;
    {
        std::lock_guard lock(mutex_);
        finished.swap(finished_);
    }
    finished.clear(); // joins, without the lock their last cycle may still want
}

void SimulatedMachine::install(std::shared_ptr<SimulatedMachine> machine)
{
    // The pointer is moved only into the last call, after the other two have taken their copies.
    installRunningApplications(machine);
    installProcessLauncher(machine);
    installHardware(std::move(machine));
}

std::shared_ptr<SimulatedMachine> SimulatedMachine::installFromEnvironment(
    SimClockMode mode, SimDriverFolder::Report report)
{
    // A bad TAVRINE_SIM profile throws here, before anything is installed or any driver folder is
    // touched.
    auto machine = std::make_shared<SimulatedMachine>(SimProfile::fromEnvironment(), mode);
    // The drivers are in the machine before anyone sees it.
    if (auto folder = SimDriverFolder::locationFromEnvironment())
        machine->keepDriversIn(std::make_shared<SimDriverFolder>(*folder, std::move(report)));
    else
        SimDriverFolder(std::filesystem::path(), std::move(report))
            .tell("no home folder, so the drivers installed last only this run");
    install(machine);
    return machine;
}

void ensurePlatformServices()
{
    // The static mutex makes concurrent first calls install a single machine; later calls return
    // at once. A profile error is printed to stderr and ends the program with status 1.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (currentHardware())
        return;
    try {
        SimulatedMachine::installFromEnvironment();
    } catch (const SimProfileError& e) {
        std::fprintf(stderr, "tavrine: %s\n", e.what());
        std::exit(1);
    }
}

// --- Objects ---

SimDevice* SimulatedMachine::findDevice(ObjectID id) const
{
    return devices_.byID(id);
}

SimDevice* SimulatedMachine::presentDevice(ObjectID id) const
{
    SimDevice* d = findDevice(id);
    return d && d->present ? d : nullptr;
}

SimDevice* SimulatedMachine::deviceByUID(const std::string& uid) const
{
    return devices_.byUID(uid);
}

SimProcess* SimulatedMachine::findProcess(ObjectID id) const
{
    for (auto& p : processes_)
        if (p->id == id)
            return p.get();
    return nullptr;
}

SimProcess* SimulatedMachine::processByPID(pid_t pid) const
{
    for (auto& p : processes_)
        if (p->spec.pid == pid)
            return p.get();
    return nullptr;
}

SimTap* SimulatedMachine::findTap(ObjectID id) const
{
    for (auto& t : taps_)
        if (t->id == id)
            return t.get();
    return nullptr;
}

SimTap* SimulatedMachine::tapByUUID(const std::string& uuid) const
{
    // Compared exactly, so the case of `uuid` must match the stored one.
    for (auto& t : taps_)
        if (t->description.uuid == uuid)
            return t.get();
    return nullptr;
}

std::vector<ObjectID> SimulatedMachine::deviceList() const
{
    std::vector<ObjectID> ids;
    // Unplugged devices stay in the table with their IDs but are left out of the list.
    for (auto& d : devices_)
        if (d->present)
            ids.push_back(d->id);
    return ids;
}

std::vector<ObjectID> SimulatedMachine::processList() const
{
    std::vector<ObjectID> ids;
    for (auto& p : processes_)
        ids.push_back(p->id);
    return ids;
}

// IDs are taken in order: the device, then each input stream, then each output stream. With
// nextID_ at 2, one input and two outputs give device 2, input 3 and outputs 4 and 5. Nothing is
// fired here; callers announce the device.
ObjectID SimulatedMachine::addDeviceLocked(const SimDeviceSpec& spec)
{
    auto d = std::make_unique<SimDevice>();
    d->id = newID();
    d->uid = spec.uid;
    d->name = spec.name;
    d->transport = spec.transport;
    d->nominalRate = spec.nominalRate;
    d->present = spec.present;
    d->loopback = spec.loopback;
    for (uint32_t c : spec.inputStreams)
        d->inputs.push_back({ newID(), c });
    for (uint32_t c : spec.outputStreams)
        d->outputs.push_back({ newID(), c });
    for (const SimControlSpec& c : spec.controls) {
        // Specs with the same scope and element share one control: a later spec sets `settable`,
        // and sets volume or mute only when it gives them.
        SimControl& control = d->controls[{ c.scope, c.element }];
        control.settable = c.settable;
        if (c.volume) {
            control.hasVolume = true;
            control.volume = *c.volume;
        }
        if (c.mute) {
            control.hasMute = true;
            control.mute = *c.mute ? 1 : 0;
        }
    }
    d->inputSignal = SimSignal(spec.inputSignal);
    d->out.configure(d->ownOutputChannels(), bufferFrames_);
    d->stats.sampleRate = sampleRate_;
    // Statistics start at the first cycle not yet closed, so time before the device existed is not
    // counted as silence.
    d->statsCycle = nextToClose_;
    return devices_.add(std::move(d)).id;
}

void SimulatedMachine::chooseDefaultOutputLocked(Changes& changes)
{
    // Pass 0 accepts only non-loopback devices and pass 1 only loopback ones; the first match in
    // creation order wins. When none qualifies, the default becomes 0, and a change is announced
    // only when the choice differs.
    ObjectID chosen = 0;
    // A physical output first, a loopback device only when nothing else plays.
    for (int pass = 0; pass < 2 && !chosen; ++pass)
        for (auto& d : devices_)
            if (!chosen && d->present && !d->isAggregate() && d->ownOutputChannels() > 0
                && d->loopback == (pass == 1))
                chosen = d->id;
    if (chosen != defaultOutput_) {
        defaultOutput_ = chosen;
        changes.push_back({ kSystemObject, defaultOutputAddress });
    }
}

bool SimulatedMachine::failureLocked(
    SimFailure::Operation op, ObjectID object, FourCharCode selector, OSStatus* status)
{
    // Failures are searched in injection order and the first match decides; an object or selector
    // of 0 matches anything.
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
        if (it->operation != op || (it->object && it->object != object)
            || (it->selector && it->selector != selector))
            continue;
        *status = it->status;
        // A count of 2 fails two calls and is then removed; a count of 0 or below is never
        // decremented, so it matches every later call. Returning right after the erase leaves the
        // invalidated iterator unused.
        if (it->count > 0 && --it->count == 0)
            failures_.erase(it);
        return true;
    }
    return false;
}

// --- Device hooks ---

ObjectID SimulatedMachine::deviceID(const std::string& uid) const
{
    std::lock_guard lock(mutex_);
    SimDevice* d = deviceByUID(uid);
    return d && d->present ? d->id : 0;
}

ObjectID SimulatedMachine::addDevice(const SimDeviceSpec& spec)
{
    Changes changes;
    ObjectID id = 0;
    {
        std::lock_guard lock(mutex_);
        // A UID already in the table, plugged in or not, is refused with 0 and nothing changes.
        if (deviceByUID(spec.uid))
            return 0;
        id = addDeviceLocked(spec);
        // A device added unplugged is not announced until plugDevice.
        if (spec.present)
            changes.push_back({ kSystemObject, devicesAddress });
        // An existing default output is kept; only a machine without one picks afresh.
        if (!defaultOutput_)
            chooseDefaultOutputLocked(changes);
    }
    fire(changes);
    return id;
}

bool SimulatedMachine::plugDevice(const std::string& uid)
{
    Changes changes;
    {
        std::lock_guard lock(mutex_);
        SimDevice* d = deviceByUID(uid);
        // Aggregates are never plugged in here, and plugging in a present device returns false.
        if (!d || d->present || d->isAggregate())
            return false;
        d->present = true;
        d->statsCycle = nextToClose_; // the time it was away does not count
        changes.push_back({ kSystemObject, devicesAddress });
        if (!defaultOutput_)
            chooseDefaultOutputLocked(changes);
    }
    fire(changes);
    return true;
}

bool SimulatedMachine::unplugDevice(const std::string& uid)
{
    Changes changes;
    {
        std::lock_guard lock(mutex_);
        SimDevice* d = deviceByUID(uid);
        if (!d || !d->present || d->isAggregate())
            return false;
        // The silent cycles up to now are counted while the device still counts as plugged in, and
        // its pending output is then cleared.
        countSilenceLocked(*d, nextToClose_);
        d->present = false;
        d->out.clear();
        changes.push_back({ kSystemObject, devicesAddress });
        // Only losing the default output makes the machine choose another, possibly none.
        if (defaultOutput_ == d->id)
            chooseDefaultOutputLocked(changes);
    }
    fire(changes);
    return true;
}

bool SimulatedMachine::setDefaultOutput(const std::string& uid)
{
    Changes changes;
    {
        std::lock_guard lock(mutex_);
        SimDevice* d = deviceByUID(uid);
        // The device must be present and have output channels; choosing the current default
        // succeeds without announcing anything.
        if (!d || !d->present || channelCount(*d, false) == 0)
            return false;
        if (defaultOutput_ != d->id) {
            defaultOutput_ = d->id;
            changes.push_back({ kSystemObject, defaultOutputAddress });
        }
    }
    fire(changes);
    return true;
}

std::string SimulatedMachine::defaultOutputUID() const
{
    std::lock_guard lock(mutex_);
    SimDevice* d = findDevice(defaultOutput_);
    return d ? d->uid : "";
}

bool SimulatedMachine::isDeviceRunning(const std::string& uid) const
{
    std::lock_guard lock(mutex_);
    SimDevice* d = deviceByUID(uid);
    return d && deviceRunningLocked(*d);
}

bool SimulatedMachine::isVisibleToOtherProcesses(const std::string& uid) const
{
    std::lock_guard lock(mutex_);
    SimDevice* d = deviceByUID(uid);
    // Unplugged devices and private aggregates are reported as invisible.
    return d && d->present && !(d->aggregate && d->aggregate->isPrivate);
}

SimOutputStats SimulatedMachine::outputStats(const std::string& uid) const
{
    std::lock_guard lock(mutex_);
    SimDevice* d = deviceByUID(uid);
    if (!d)
        return {};
    SimOutputStats stats = d->stats;
    // Cycles closed since the last count are added as silence to the copy only: with statsCycle
    // 10, nextToClose_ 13 and 512-frame buffers, 1536 silent frames are added, and the stored
    // statistics stay unchanged.
    if (countsOutputLocked(*d) && d->statsCycle < nextToClose_)
        stats.addSilence(d->out.channels(), (nextToClose_ - d->statsCycle) * bufferFrames_);
    return stats;
}

void SimulatedMachine::resetOutputStats(const std::string& uid)
{
    std::lock_guard lock(mutex_);
    if (SimDevice* d = deviceByUID(uid)) {
        // Counting restarts at the first unclosed cycle, so earlier silence is not added back.
        d->stats = SimOutputStats {};
        d->stats.sampleRate = sampleRate_;
        d->statsCycle = nextToClose_;
    }
}

void SimulatedMachine::setInputSignal(const std::string& uid, const SimSignalSpec& signal)
{
    // A WAV file is read before the lock is taken, which keeps file access out of the locked
    // section; for an unknown UID the loaded signal is discarded.
    SimSignal loaded(signal);
    std::lock_guard lock(mutex_);
    if (SimDevice* d = deviceByUID(uid))
        d->inputSignal = std::move(loaded);
}

std::optional<float> SimulatedMachine::volume(
    const std::string& uid, FourCharCode scope, uint32_t element) const
{
    std::lock_guard lock(mutex_);
    SimDevice* d = deviceByUID(uid);
    if (!d)
        return std::nullopt;
    // A control without a volume reads as nothing, like a missing control.
    SimControl* c = controlLocked(*d, scope, element);
    return c && c->hasVolume ? std::optional<float>(c->volume) : std::nullopt;
}

// --- Failures ---

void SimulatedMachine::injectFailure(const SimFailure& failure)
{
    std::lock_guard lock(mutex_);
    // Appended, so an earlier matching failure with a positive count is used up before this one
    // applies.
    failures_.push_back(failure);
}

void SimulatedMachine::clearFailures()
{
    std::lock_guard lock(mutex_);
    failures_.clear();
}
