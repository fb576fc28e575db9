// The audio side of the simulated machine: device callbacks, device cycles and the clock.
#include "Platform/Sim/SimulatedMachine.h"

#include <algorithm>
#include <chrono>

namespace {

// The callback this thread is running, so that a callback may stop itself without waiting for itself.
thread_local const SimIOProc* callingProc = nullptr;

// An empty route list gives 0.
uint32_t totalChannels(const auto& routes)
{
    uint32_t n = 0;
    for (const auto& r : routes)
        n += r.channels;
    return n;
}

// Lays out one interleaved buffer per route, back to back in base, each sized channels × frames ×
// 4 bytes. Routes of 2 and 1 channels at 512 frames give buffers at base and base + 1024 floats,
// of 4096 and 2048 bytes. The list points into the caller's vector, so it must be rebuilt after
// that vector is reassigned.
void buildList(std::vector<uint8_t>& storage, const auto& routes, float* base, uint32_t frames)
{
    storage.assign(audioBufferListSize(uint32_t(routes.size())), 0);
    auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
    list->numberBuffers = uint32_t(routes.size());
    for (size_t i = 0; i < routes.size(); ++i) {
        list->buffers[i] = AudioBuffer { routes[i].channels, routes[i].channels * frames * 4, base };
        base += size_t(routes[i].channels) * frames;
    }
}

}

// Per-device state for a device with a started callback. In real-time mode its thread calls
// runCycle once per period; in stepped mode step() does.
struct SimulatedMachine::DeviceRunner {
    ObjectID device = 0;
    bool stopped = false; // guarded by the machine's lock
    uint64_t sampleTime = 0; // frames since the device started
    bool hasRun = false;
    uint64_t lastCycle = 0; // the machine cycle it ran last
    std::vector<Route> inRoutes, outRoutes;
    // in holds the cycle's input, out holds one callback's output, and sum holds the total of all
    // callbacks' outputs.
    std::vector<float> in, out, sum;
    std::vector<uint8_t> inList, outList;
    // Held by shared pointer, so a callback destroyed during the unlocked call stays alive until
    // it returns.
    std::vector<std::shared_ptr<SimIOProc>> procs;
    std::unique_ptr<IOThread> thread; // real-time mode only
};

// --- Layout ---

void SimulatedMachine::routesLocked(const SimDevice& device, bool input, std::vector<Route>& out) const
{
    // A physical device gives one route per stream with running offsets: streams of 2 and 2
    // channels get offsets 0 and 2. An aggregate gives one route per stream of the requested
    // direction, at that stream's offset within its sub-device, or a two-channel route for a tap.
    out.clear();
    if (!device.aggregate) {
        uint32_t offset = 0;
        for (const SimStream& s : input ? device.inputs : device.outputs) {
            out.push_back({ s.id, s.channels, device.id, offset, 0 });
            offset += s.channels;
        }
        return;
    }
    for (const SimAggregateStream& s : device.aggregate->streams) {
        if (s.input != input)
            continue;
        // A missing tap, an absent sub-device or an out-of-range stream index drops the route, so
        // the aggregate shrinks by those channels instead of failing.
        if (!s.tap.empty()) {
            if (SimTap* t = tapByUUID(s.tap))
                out.push_back({ s.id, 2, 0, 0, t->id });
            continue;
        }
        SimDevice* sub = deviceByUID(s.subDevice);
        if (!sub || !sub->present)
            continue;
        const auto& streams = input ? sub->inputs : sub->outputs;
        if (s.streamIndex >= streams.size())
            continue;
        uint32_t offset = 0;
        for (size_t i = 0; i < s.streamIndex; ++i)
            offset += streams[i].channels;
        out.push_back({ s.id, streams[s.streamIndex].channels, sub->id, offset, 0 });
    }
}

uint32_t SimulatedMachine::channelCount(const SimDevice& device, bool input) const
{
    std::vector<Route> list;
    routesLocked(device, input, list);
    return totalChannels(list);
}

// A device counts as running when one of its own callbacks is started. It also counts when a
// present aggregate with a runner and a started callback lists its UID as a sub-device.
bool SimulatedMachine::deviceRunningLocked(const SimDevice& device) const
{
    auto started = [](const SimDevice& d) {
        return std::any_of(d.procs.begin(), d.procs.end(), [](const auto& p) { return p->started; });
    };
    if (started(device))
        return true;
    // Only a device with a started callback has a runner.
    for (auto& r : runners_) {
        const SimDevice* a = findDevice(r->device);
        if (a && a->aggregate && a->present && started(*a)
            && std::find(a->aggregate->subDevices.begin(), a->aggregate->subDevices.end(), device.uid)
                != a->aggregate->subDevices.end())
            return true;
    }
    return false;
}

// Only present, physical, non-loopback devices with output channels keep output statistics.
bool SimulatedMachine::countsOutputLocked(const SimDevice& device) const
{
    return device.present && !device.isAggregate() && !device.loopback && device.out.channels() > 0;
}

// Adds silence for each cycle from statsCycle up to but not including cycle: statsCycle 3 and
// cycle 7 add 4 × bufferFrames_ frames. A device already at or past cycle is left as it is.
void SimulatedMachine::countSilenceLocked(SimDevice& device, uint64_t cycle)
{
    if (device.statsCycle >= cycle)
        return;
    if (countsOutputLocked(device))
        device.stats.addSilence(device.out.channels(), (cycle - device.statsCycle) * bufferFrames_);
    device.statsCycle = cycle;
}

// --- Signals ---

void SimulatedMachine::addSignalLocked(
    const SimProcess& process, uint64_t frame, uint32_t channels, float* out) const
{
    // Mixes one buffer of the process's signal, which begins at machine frame startFrame, into out
    // from frame onward. With 512 frames, frame 1024 and startFrame 1300, the first 276 frames are
    // skipped and 236 frames from signal frame 0 are added.
    const uint32_t n = bufferFrames_;
    if (frame + n <= process.startFrame)
        return;
    const uint64_t skip = frame < process.startFrame ? process.startFrame - frame : 0;
    process.signal.addTo(
        out + skip * channels, channels, frame + skip - process.startFrame, uint32_t(n - skip), sampleRate_);
}

// Adds each included process into a stereo buffer of bufferFrames_ × 2 floats. The own process
// comes from the ownOut_ buffer filled by deliverOutputsLocked, and adds nothing when no buffer is
// kept for the previous cycle.
void SimulatedMachine::renderTapLocked(const SimTap& tap, uint64_t cycle, float* out) const
{
    for (auto& p : processes_) {
        if (!tap.includes(p->id))
            continue;
        if (p->own) {
            // The program's output is heard one cycle after it was written.
            if (const float* own = cycle > 0 ? ownOut_.read(cycle - 1) : nullptr)
                for (size_t i = 0; i < size_t(bufferFrames_) * 2; ++i)
                    out[i] += own[i];
        } else if (processPlaysLocked(*p)) {
            addSignalLocked(*p, cycle * bufferFrames_, 2, out);
        }
    }
}

// --- Cycles ---

uint64_t SimulatedMachine::cycleNowLocked() const
{
    // Stepped mode gives frame_ / bufferFrames_. Real time gives whole periods since epoch_,
    // clamped to 0 before it.
    if (mode_ == SimClockMode::stepped)
        return frame_ / bufferFrames_;
    const auto elapsed = std::chrono::steady_clock::now() - epoch_;
    return elapsed.count() < 0 ? 0 : uint64_t(elapsed / period_);
}

// Each route owns ch × n interleaved floats in r.in, in route order. A missing tap or device
// leaves its zeros, and buf still advances so later routes keep their place.
void SimulatedMachine::fillInputsLocked(DeviceRunner& r, uint64_t cycle)
{
    const uint32_t n = bufferFrames_;
    float* buf = r.in.data();
    for (const Route& route : r.inRoutes) {
        const uint32_t ch = route.channels;
        if (route.tap) {
            if (SimTap* t = findTap(route.tap))
                renderTapLocked(*t, cycle, buf);
        } else if (SimDevice* src = presentDevice(route.device)) {
            SimControl* mute = controlLocked(*src, Scope::input, 0);
            if (mute && mute->hasMute && mute->mute) {
                // a muted input delivers silence
            } else if (src->loopback) {
                // Input channel k returns output channel k of the previous cycle.
                const uint32_t outCh = src->out.channels();
                // Channels past the output's end stay zero. With 2 output channels, offset 1 and a
                // 2-channel route, route channel 0 copies output channel 1 and route channel 1
                // stays silent.
                if (const float* written = cycle > 0 ? src->out.read(cycle - 1) : nullptr)
                    for (uint32_t i = 0; i < n; ++i)
                        for (uint32_t c = 0; c < ch && route.offset + c < outCh; ++c)
                            buf[i * ch + c] = written[size_t(i) * outCh + route.offset + c];
            } else {
                // The device's input signal is mixed in from machine frame cycle × n.
                src->inputSignal.addTo(buf, ch, cycle * n, n, sampleRate_);
            }
        }
        buf += size_t(ch) * n;
    }
}

// Folds every output route into ownOut_ for the cycle as stereo, then adds it into the target's
// output at the route's offset. Both use +=, so several runners writing the same cycle mix
// together. writers_ records the target so that closeCycleLocked counts its statistics.
void SimulatedMachine::deliverOutputsLocked(const DeviceRunner& r, uint64_t cycle)
{
    const uint32_t n = bufferFrames_;
    SimProcess* own = findProcess(ownProcess_);
    // With no own process found, the program is never treated as muted.
    const bool ownMuted = own && processMutedLocked(*own);
    float* ownOut = ownOut_.write(cycle);
    const float* buf = r.sum.data();
    for (const Route& route : r.outRoutes) {
        const uint32_t ch = route.channels;
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t c = 0; c < ch; ++c) {
                const float v = buf[i * ch + c];
                // Mono goes to both sides. Otherwise even channels go left and odd ones go right,
                // so channels 0 and 2 of a 4-channel route both land on the left.
                if (ch == 1) {
                    ownOut[2 * i] += v;
                    ownOut[2 * i + 1] += v;
                } else {
                    ownOut[2 * i + (c & 1)] += v;
                }
            }
        SimDevice* target = presentDevice(route.device);
        // A muting tap keeps the program off the speakers, not off a loopback sink.
        if (target && !(ownMuted && !target->loopback)) {
            const uint32_t targetCh = target->out.channels();
            float* out = target->out.write(cycle);
            writers_.note(cycle, target->id);
            for (uint32_t i = 0; i < n; ++i)
                for (uint32_t c = 0; c < ch && route.offset + c < targetCh; ++c)
                    out[size_t(i) * targetCh + route.offset + c] += buf[i * ch + c];
        }
        buf += size_t(ch) * n;
    }
}

// Works in three phases. Under the lock it checks state, lays out buffers and fills inputs;
// without the lock the callbacks run; under the lock again the summed output is delivered.
void SimulatedMachine::runCycle(ObjectID id, DeviceRunner& r)
{
    const uint32_t n = bufferFrames_;
    AudioTimeStamp now;
    uint64_t cycle;
    {
        Lock lock(mutex_);
        SimDevice* d = presentDevice(id);
        if (r.stopped || !d)
            return;
        cycle = cycleNowLocked();
        // A thread that woke late runs the cycle it is in; it never runs a cycle twice.
        if (r.hasRun && cycle <= r.lastCycle)
            return;
        r.hasRun = true;
        r.lastCycle = cycle;
        // Routes and buffers are rebuilt every cycle, so a changed layout takes effect on the next
        // cycle.
        routesLocked(*d, true, r.inRoutes);
        routesLocked(*d, false, r.outRoutes);
        r.in.assign(size_t(n) * totalChannels(r.inRoutes), 0.0f);
        r.out.assign(size_t(n) * totalChannels(r.outRoutes), 0.0f);
        r.sum.assign(r.out.size(), 0.0f);
        fillInputsLocked(r, cycle);
        buildList(r.inList, r.inRoutes, r.in.data(), n);
        r.procs.clear();
        for (auto& p : d->procs)
            if (p->started)
                r.procs.push_back(p);
        // sampleTime counts the frames this runner has run, starting from 0 when it was created,
        // while hostTime follows the machine cycle.
        now.sampleTime = double(r.sampleTime);
        // Cycle 10 with 512 frames at 48000 Hz gives 106666666 ns. Real-time mode adds the steady
        // clock's epoch offset.
        now.hostTime = uint64_t(double(cycle) * n * 1e9 / sampleRate_);
        if (mode_ == SimClockMode::realTime)
            now.hostTime += uint64_t(
                std::chrono::duration_cast<std::chrono::nanoseconds>(epoch_.time_since_epoch()).count());
    }

    // No lock of ours is held while the callbacks run.
    const auto* input = reinterpret_cast<const AudioBufferList*>(r.inList.data());
    for (auto& p : r.procs) {
        std::fill(r.out.begin(), r.out.end(), 0.0f);
        // Rebuilt for each callback, so each one sees the full layout whatever the previous
        // callback wrote into the list.
        buildList(r.outList, r.outRoutes, r.out.data(), n);
        // The count is raised before running is read. A stopper that clears running and then waits
        // in waitForCalls either sees this call counted and waits, or this load sees false and
        // skips the call.
        p->calls.fetch_add(1, std::memory_order_seq_cst);
        if (p->running.load(std::memory_order_seq_cst)) {
            const SimIOProc* outer = callingProc;
            // Saved and restored so that nested calls on one thread unwind correctly and
            // waitForCalls can recognise a callback stopping itself.
            callingProc = p.get();
            (*p->block)(now, input, reinterpret_cast<AudioBufferList*>(r.outList.data()));
            callingProc = outer;
        }
        p->calls.fetch_sub(1, std::memory_order_seq_cst);
        // A skipped callback adds zeros, since out was cleared.
        for (size_t i = 0; i < r.sum.size(); ++i)
            r.sum[i] += r.out[i];
    }
    r.procs.clear();

    Lock lock(mutex_);
    r.sampleTime += n;
    deliverOutputsLocked(r, cycle);
}

// Adds every playing, unmuted process other than the own one into the default output, but only
// when that is a physical device with output channels. Its buffer is opened only when the first
// such process is found. Then each device written this cycle catches up its silence, counts this
// cycle and moves statsCycle to cycle + 1; a device already past cycle is skipped, so no cycle is
// counted twice.
void SimulatedMachine::closeCycleLocked(uint64_t cycle)
{
    const uint32_t n = bufferFrames_;
    if (SimDevice* out = presentDevice(defaultOutput_);
        out && !out->isAggregate() && out->out.channels() > 0) {
        float* buf = nullptr;
        for (auto& p : processes_)
            if (!p->own && processPlaysLocked(*p) && !processMutedLocked(*p)) {
                if (!buf) {
                    buf = out->out.write(cycle);
                    writers_.note(cycle, out->id);
                }
                addSignalLocked(*p, cycle * n, out->out.channels(), buf);
            }
    }
    // Devices nobody wrote to count their silence when their statistics are next read.
    for (ObjectID id : writers_.of(cycle)) {
        SimDevice* d = presentDevice(id);
        if (!d || !countsOutputLocked(*d) || d->statsCycle > cycle)
            continue;
        countSilenceLocked(*d, cycle);
        if (const float* written = d->out.read(cycle))
            d->stats.add(written, d->out.channels(), n);
        else
            d->stats.addSilence(d->out.channels(), n);
        d->statsCycle = cycle + 1;
    }
    nextToClose_ = cycle + 1;
}

void SimulatedMachine::clockTick()
{
    const uint32_t n = bufferFrames_;
    Changes changes;
    {
        Lock lock(mutex_);
        // Stepped mode closes the current cycle and then advances frame_ by one buffer.
        if (mode_ == SimClockMode::stepped) {
            // Every device has run this cycle already.
            closeCycleLocked(frame_ / n);
            frame_ += n;
        } else {
            // Devices run in the middle of a cycle; the clock closes the cycles that ended. A clock
            // that woke very late skips the cycles whose samples are no longer kept: they were
            // missed, so they count as silence, at no cost.
            const uint64_t now = cycleNowLocked();
            // With a depth of 4, kept is 3: nextToClose_ 10 and now 20 jump to 17, so only cycles
            // 17, 18 and 19 are closed.
            const uint64_t kept = SimCycleSlots::depth - 1;
            if (now > nextToClose_ + kept)
                nextToClose_ = now - kept;
            while (nextToClose_ < now)
                closeCycleLocked(nextToClose_);
            frame_ = now * n;
        }
        const size_t before = processes_.size();
        // Launched processes whose endFrame has been reached are removed, and one change is fired
        // for all of them.
        std::erase_if(processes_, [&](const auto& p) { return p->launched && p->endFrame <= frame_; });
        if (processes_.size() != before)
            changes.push_back({ kSystemObject, processesAddress });
    }
    fire(changes);
}

void SimulatedMachine::step(int cycles)
{
    // Does nothing outside stepped mode or when cycles ≤ 0. Each cycle runs a snapshot of the
    // runners in ascending device ID order, so results repeat from run to run, and then closes the
    // cycle.
    if (mode_ != SimClockMode::stepped)
        return;
    for (int i = 0; i < cycles; ++i) {
        std::vector<std::shared_ptr<DeviceRunner>> runners;
        {
            Lock lock(mutex_);
            runners = runners_;
        }
        std::sort(runners.begin(), runners.end(),
            [](const auto& a, const auto& b) { return a->device < b->device; });
        for (auto& r : runners)
            runCycle(r->device, *r);
        clockTick();
    }
}

void SimulatedMachine::stepSeconds(double seconds)
{
    // Rounds up: 0.1 s at 48000 Hz with 512-frame buffers is 9.375, which gives 10 cycles.
    step(int(std::ceil(seconds * sampleRate_ / bufferFrames_)));
}

uint64_t SimulatedMachine::currentFrame() const
{
    Lock lock(mutex_);
    return frame_;
}

// --- Runners ---

std::shared_ptr<SimulatedMachine::DeviceRunner> SimulatedMachine::runnerLocked(ObjectID device) const
{
    for (auto& r : runners_)
        if (r->device == device)
            return r;
    return nullptr;
}

void SimulatedMachine::startRunnerLocked(SimDevice& device)
{
    // In stepped mode no thread is made, and step() drives the runner.
    auto r = std::make_shared<DeviceRunner>();
    r->device = device.id;
    runners_.push_back(r);
    if (mode_ == SimClockMode::realTime) {
        // Devices wake in the middle of a machine cycle, so a little lateness never changes which
        // cycle they run.
        auto wake = epoch_ + period_ * cycleNowLocked() + period_ / 2;
        // When the middle of the current cycle has already passed, the first wake moves to the
        // middle of the next cycle.
        if (wake <= std::chrono::steady_clock::now())
            wake += period_;
        DeviceRunner* raw = r.get();
        // The raw pointer stays valid because the thread belongs to the runner it points to.
        r->thread = std::make_unique<IOThread>([this, raw] { runCycle(raw->device, *raw); }, period_, wake);
    }
}

std::shared_ptr<SimulatedMachine::DeviceRunner> SimulatedMachine::takeRunnerLocked(ObjectID device)
{
    auto r = runnerLocked(device);
    if (r) {
        // stopped makes a cycle that has not yet taken the lock return at once. The returned
        // pointer keeps the runner alive so finishRunner can join it without the lock.
        r->stopped = true;
        std::erase(runners_, r);
    }
    return r;
}

// Also reaps runners parked earlier whose thread is not the calling one. A runner stopped from its
// own thread can't join itself, so it is asked to stop and parked in finished_. Any other runner
// is stopped and joined after the lock is released.
void SimulatedMachine::finishRunner(std::shared_ptr<DeviceRunner> runner)
{
    std::vector<std::shared_ptr<DeviceRunner>> reap;
    {
        Lock lock(mutex_);
        for (auto& f : finished_)
            if (!f->thread->isCurrentThread())
                reap.push_back(f);
        std::erase_if(finished_, [](const auto& f) { return !f->thread->isCurrentThread(); });
        if (runner && runner->thread && runner->thread->isCurrentThread()) {
            // Stopped from inside its own cycle: the thread ends after it; joined later.
            runner->thread->requestStop();
            finished_.push_back(runner);
            runner.reset();
        }
    }
    if (runner && runner->thread) {
        runner->thread->requestStop();
        runner->thread->join();
    }
    reap.clear(); // joins
}

// --- Callbacks ---

void SimulatedMachine::waitForCalls(SimIOProc& proc)
{
    // A callback stopping itself is counted once, so the wait ends at 1 for it instead of 0, which
    // would never come.
    const int self = callingProc == &proc ? 1 : 0;
    while (proc.calls.load(std::memory_order_seq_cst) > self)
        std::this_thread::yield();
}

// The callbacks stay in device.procs; the caller decides whether to remove them.
void SimulatedMachine::stopProcsLocked(SimDevice& device, std::vector<std::shared_ptr<SimIOProc>>& stopped)
{
    for (auto& p : device.procs) {
        p->started = false;
        p->running.store(false, std::memory_order_seq_cst);
        stopped.push_back(p);
    }
}

// Callbacks finish first, then runner threads are joined, then listeners are told; all of it runs
// without the lock.
void SimulatedMachine::settle(Stopping& stopping)
{
    for (auto& p : stopping.procs)
        waitForCalls(*p);
    for (auto& r : stopping.runners)
        finishRunner(std::move(r));
    fire(stopping.changes);
}

OSStatus SimulatedMachine::createIOProc(ObjectID device, IOBlock block, IOProcID* proc)
{
    if (!block || !proc)
        return HwStatus::illegalOperation;
    std::lock_guard lock(mutex_);
    SimDevice* d = presentDevice(device);
    if (!d)
        return HwStatus::badObject;
    OSStatus status;
    if (failureLocked(SimFailure::Operation::createIOProc, device, 0, &status))
        return status;
    // The new callback starts out not started. IDs come from a counter, and the block is held by
    // shared pointer.
    auto p = std::make_shared<SimIOProc>();
    p->id = nextProc_++;
    p->device = device;
    p->block = std::make_shared<IOBlock>(std::move(block));
    d->procs.push_back(p);
    *proc = p->id;
    return HwStatus::ok;
}

OSStatus SimulatedMachine::startDevice(ObjectID device, IOProcID procID)
{
    Changes changes;
    {
        std::lock_guard lock(mutex_);
        SimDevice* d = presentDevice(device);
        if (!d)
            return HwStatus::badObject;
        OSStatus status;
        if (failureLocked(SimFailure::Operation::startDevice, device, 0, &status))
            return status;
        // procID 0 succeeds after the failure check without starting anything. An already started
        // callback also succeeds, with no change fired.
        if (procID == 0)
            return HwStatus::ok;
        auto it
            = std::find_if(d->procs.begin(), d->procs.end(), [&](const auto& p) { return p->id == procID; });
        if (it == d->procs.end())
            return HwStatus::illegalOperation;
        if ((*it)->started)
            return HwStatus::ok;
        SimProcess* own = findProcess(ownProcess_);
        const bool ownWasPlaying = processPlaysLocked(*own);
        const bool wasRunning = deviceRunningLocked(*d);
        (*it)->started = true;
        (*it)->running.store(true, std::memory_order_seq_cst);
        // Only the first started callback creates a runner; later ones share it.
        if (!runnerLocked(device))
            startRunnerLocked(*d);
        if (!wasRunning)
            changes.push_back({ device, runningAddress });
        if (!ownWasPlaying)
            changes.push_back({ ownProcess_, playingAddress });
    }
    fire(changes);
    return HwStatus::ok;
}

OSStatus SimulatedMachine::stopProc(ObjectID device, IOProcID procID, bool destroy)
{
    Stopping stopping;
    {
        std::lock_guard lock(mutex_);
        // findDevice is used, so callbacks of an absent device can still be stopped. When no
        // started callback remains, the runner is taken, and the running and playing changes fire
        // only when those states flip.
        SimDevice* d = findDevice(device);
        if (!d)
            return HwStatus::badObject;
        if (procID == 0 && !destroy)
            return HwStatus::ok;
        auto it
            = std::find_if(d->procs.begin(), d->procs.end(), [&](const auto& p) { return p->id == procID; });
        if (it == d->procs.end())
            return HwStatus::illegalOperation;
        auto proc = *it;
        stopping.procs.push_back(proc);
        SimProcess* own = findProcess(ownProcess_);
        const bool ownWasPlaying = processPlaysLocked(*own);
        const bool wasRunning = deviceRunningLocked(*d);
        proc->started = false;
        proc->running.store(false, std::memory_order_seq_cst);
        if (destroy)
            d->procs.erase(it);
        if (std::none_of(d->procs.begin(), d->procs.end(), [](const auto& p) { return p->started; }))
            stopping.runners.push_back(takeRunnerLocked(device));
        if (wasRunning && !deviceRunningLocked(*d))
            stopping.changes.push_back({ device, runningAddress });
        if (ownWasPlaying && !processPlaysLocked(*own))
            stopping.changes.push_back({ ownProcess_, playingAddress });
    }
    settle(stopping);
    return HwStatus::ok;
}

OSStatus SimulatedMachine::stopDevice(ObjectID device, IOProcID proc)
{
    return stopProc(device, proc, false);
}

OSStatus SimulatedMachine::destroyIOProc(ObjectID device, IOProcID proc)
{
    return stopProc(device, proc, true);
}

size_t SimulatedMachine::ioProcCount() const
{
    std::lock_guard lock(mutex_);
    size_t n = 0;
    // Counts callbacks on every device, present or not, started or not.
    for (auto& d : devices_)
        n += d->procs.size();
    return n;
}

void SimulatedMachine::restartAudioService()
{
    Stopping stopping;
    {
        // Stops and removes every callback and runner, and removes every aggregate and every tap,
        // while physical devices stay. The playing change fires only if the program was playing.
        std::lock_guard lock(mutex_);
        SimProcess* own = findProcess(ownProcess_);
        const bool ownWasPlaying = processPlaysLocked(*own);
        for (auto& d : devices_) {
            stopProcsLocked(*d, stopping.procs);
            d->procs.clear();
            if (auto r = takeRunnerLocked(d->id))
                stopping.runners.push_back(r);
        }
        devices_.eraseIf([](const auto& d) { return d->isAggregate(); });
        taps_.clear();
        stopping.changes.push_back({ kSystemObject, devicesAddress });
        if (ownWasPlaying)
            stopping.changes.push_back({ ownProcess_, playingAddress });
    }
    settle(stopping);
}
