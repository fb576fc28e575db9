// The simulated machine: the hardware layer, the running applications and the process launcher of
// a whole machine described by a SimProfile, with real samples flowing through its devices.
//
// Audio model (one cycle = bufferFrames() frames at sampleRate()):
// - A running device's cycle fills its inputs (physical inputs: their signal; loopback devices:
//   what was written to their outputs during the previous cycle; aggregates: the sub-devices'
//   inputs in order, then one stereo stream per tap), calls each started callback with zeroed
//   outputs and sums what they wrote into the pending output of the target devices.
// - The machine clock then closes the cycle: the default output receives the processes that play
//   and physical outputs add the cycle to their statistics. Loopback inputs return the previous
//   cycle's writes; the program's own output (everything its callbacks wrote) reaches taps one
//   cycle later. Closing a cycle visits only the devices written in it (silent devices count their
//   silence when their statistics are read), so its cost follows the devices that run.
// - In real-time mode (the program's default) every running device has its own I/O thread, waking
//   mid-cycle at the machine's rate, and the clock has one too. In stepped mode (tests) nothing runs
//   until step(n): every running device runs n cycles on the calling thread, deterministically.
//
// Callbacks: once stop or destroy returned, that callback never runs again, also when called
// from another thread during a cycle or from inside the callback itself; no lock of the machine is
// held while a callback or listener block runs.
//
// The public test API below is stable; all of it is thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/HardwareLayer.h"
#include "Platform/ProcessLauncher.h"
#include "Platform/RunningApplications.h"
#include "Platform/Sim/IOThread.h"
#include "Platform/Sim/SimCycleSlots.h"
#include "Platform/Sim/SimCycleWriters.h"
#include "Platform/Sim/SimDevice.h"
#include "Platform/Sim/SimDeviceTable.h"
#include "Platform/Sim/SimDriverFolder.h"
#include "Platform/Sim/SimListeners.h"
#include "Platform/Sim/SimProcess.h"
#include "Platform/Sim/SimProfile.h"
#include "Platform/Sim/SimTap.h"

enum class SimClockMode { realTime, stepped };

// A failure to inject: the next `count` matching operations return `status` (count < 0: all).
struct SimFailure {
    enum class Operation {
        createAggregate,
        createTap,
        createIOProc,
        startDevice,
        propertyRead,
        propertyWrite
    };
    Operation operation = Operation::createAggregate;
    OSStatus status = HwStatus::unspecified;
    FourCharCode selector = 0; // property operations: 0 matches any selector
    ObjectID object = 0; // 0 matches any object
    int count = 1;
};

class SimulatedMachine : public HardwareLayer, public RunningApplications, public ProcessLauncher {
public:
    // The program's own bundle identifier and path.
    static constexpr const char* ownBundleID = "com.orsolin.brennet";
    static constexpr const char* ownBundlePath = "/Applications/Tavrine.app";

    explicit SimulatedMachine(const SimProfile& profile, SimClockMode mode = SimClockMode::realTime);
    ~SimulatedMachine() override;
    SimulatedMachine(const SimulatedMachine&) = delete;
    SimulatedMachine& operator=(const SimulatedMachine&) = delete;

    // Installs this machine as the hardware layer, running applications and process launcher.
    static void install(std::shared_ptr<SimulatedMachine> machine);
    // Builds the machine TAVRINE_SIM names and installs it, keeping its drivers in the user's
    // driver folder (SimDriverFolder::locationFromEnvironment), which `report` hears about when it
    // cannot be read or written; throws SimProfileError.
    static std::shared_ptr<SimulatedMachine> installFromEnvironment(
        SimClockMode mode = SimClockMode::realTime, SimDriverFolder::Report report = {});

    // --- Clock ---
    SimClockMode mode() const { return mode_; }
    double sampleRate() const { return sampleRate_; }
    uint32_t bufferFrames() const { return bufferFrames_; }
    // Stepped mode: runs `cycles` whole cycles of every running device and of the clock.
    void step(int cycles = 1);
    // Steps enough cycles to cover `seconds`.
    void stepSeconds(double seconds);
    uint64_t currentFrame() const;

    // --- Devices ---
    ObjectID deviceID(const std::string& uid) const; // 0 when unknown or unplugged
    ObjectID addDevice(const SimDeviceSpec& spec); // plugged in at once; fires "dev#"
    bool plugDevice(const std::string& uid); // fires "dev#"
    bool unplugDevice(const std::string& uid); // fires "dev#" (and "dOut" when it was the default)
    bool setDefaultOutput(const std::string& uid); // fires "dOut"
    std::string defaultOutputUID() const;
    bool isDeviceRunning(const std::string& uid) const;
    // Private aggregates are seen by this program only.
    bool isVisibleToOtherProcesses(const std::string& uid) const;
    SimOutputStats outputStats(const std::string& uid) const;
    void resetOutputStats(const std::string& uid);
    void setInputSignal(const std::string& uid, const SimSignalSpec& signal);
    // The volume of a control, or nothing when the device has no such control.
    std::optional<float> volume(const std::string& uid, FourCharCode scope, uint32_t element) const;

    // --- Processes ---
    pid_t addProcess(const SimProcessSpec& spec); // fires "prs#"; returns the pid
    bool removeProcess(pid_t pid); // the process quits; fires "prs#"
    pid_t relaunchProcess(pid_t pid); // quits and starts again with a new pid and object
    bool setProcessPlaying(pid_t pid, bool playing); // fires "pir?" on the process object
    bool setProcessSignal(pid_t pid, const SimSignalSpec& signal);
    ObjectID processObject(pid_t pid) const; // 0 when unknown
    ObjectID ownProcessObject() const;
    // Whether a tap with mute behaviour 1 keeps the process off its output device.
    bool isProcessMuted(pid_t pid) const;

    // --- Service and failures ---
    // The audio service restarts: the program's aggregates, taps and callbacks vanish.
    void restartAudioService();
    void injectFailure(const SimFailure& failure);
    void clearFailures();
    size_t ioProcCount() const;
    size_t tapCount() const;
    size_t listenerCount() const { return listeners_.count(); }

    // --- Driver installations ---
    // Installs the loopback driver of that file name: "BlackHole2ch.driver" adds "BlackHole 2ch"
    // (2 in/2 out), "BlackHole16ch.driver" adds "BlackHole 16ch" (16/16), and "dev#" fires; a device
    // that is already there stays as it is (an unplugged one is plugged in). False for other names.
    bool installDriver(const std::string& driverName);
    // An installation the user finishes outside the program; it takes effect at the next restart.
    void addPendingDriverInstall(const std::string& driverName);
    std::vector<std::string> pendingDriverInstalls() const;
    // The machine restarts: every pending driver is installed. Returns how many were pending.
    size_t completePendingDriverInstalls();
    // From now on the drivers installed in this machine, and the installations pending, are kept
    // in the folder; what it holds already is put into the machine at once: the drivers installed
    // earlier are there, and the pending installations complete (this is the restart they waited
    // for). Unknown names in it are left alone; temporary files of writes killed half-way go.
    void keepDriversIn(std::shared_ptr<const SimDriverFolder> folder);

    // --- HardwareLayer ---
    bool hasProperty(ObjectID object, const PropertyAddress& address) override;
    OSStatus isPropertySettable(ObjectID object, const PropertyAddress& address, bool* settable) override;
    OSStatus getPropertyDataSize(ObjectID object, const PropertyAddress& address, uint32_t* size) override;
    OSStatus getPropertyData(
        ObjectID object, const PropertyAddress& address, uint32_t* ioSize, void* data) override;
    OSStatus setPropertyData(
        ObjectID object, const PropertyAddress& address, uint32_t size, const void* data) override;
    OSStatus addPropertyListener(ObjectID object, const PropertyAddress& address, Dispatcher dispatcher,
        ListenerBlock block, ListenerToken* token) override;
    OSStatus removePropertyListener(
        ObjectID object, const PropertyAddress& address, ListenerToken token) override;
    OSStatus createAggregateDevice(const nlohmann::json& description, ObjectID* device) override;
    OSStatus destroyAggregateDevice(ObjectID device) override;
    OSStatus createProcessTap(const TapDescription& description, ObjectID* tap) override;
    OSStatus destroyProcessTap(ObjectID tap) override;
    OSStatus createIOProc(ObjectID device, IOBlock block, IOProcID* proc) override;
    OSStatus startDevice(ObjectID device, IOProcID proc) override;
    OSStatus stopDevice(ObjectID device, IOProcID proc) override;
    OSStatus destroyIOProc(ObjectID device, IOProcID proc) override;

    // --- RunningApplications ---
    std::optional<RunningApplication> application(pid_t pid) override;
    std::vector<RunningApplication> applications(const std::string& bundleIdentifier) override;
    std::optional<std::string> executablePath(pid_t pid) override;
    std::optional<BundleInfo> bundle(const std::string& path) override;
    std::string mainBundlePath() override { return ownBundlePath; }
    std::string mainBundleIdentifier() override { return ownBundleID; }

    // --- ProcessLauncher: "/usr/bin/afplay" [-v VOLUME] FILE plays the file as a new process ---
    LaunchResult launch(const std::string& executable, const std::vector<std::string>& arguments) override;
    bool isRunning(pid_t pid) override;
    void terminate(pid_t pid) override;

private:
    using Lock = std::unique_lock<std::mutex>;
    using Changes = std::vector<SimChange>;
    // The changes the machine announces.
    static constexpr PropertyAddress devicesAddress { fourCC("dev#") };
    static constexpr PropertyAddress processesAddress { fourCC("prs#") };
    static constexpr PropertyAddress defaultOutputAddress { fourCC("dOut") };
    static constexpr PropertyAddress playingAddress { fourCC("pir?") };
    static constexpr PropertyAddress runningAddress { fourCC("goin") };
    // Where the samples of one stream of a device come from or go to.
    struct Route {
        ObjectID stream = 0;
        uint32_t channels = 0;
        ObjectID device = 0; // source or target device (0 for a tap)
        uint32_t offset = 0; // first channel within that device's channels of the scope
        ObjectID tap = 0;
    };
    struct DeviceRunner;

    // Objects (lock held).
    ObjectID newID() { return nextID_++; }
    SimDevice* findDevice(ObjectID id) const; // present or not
    SimDevice* presentDevice(ObjectID id) const;
    SimDevice* deviceByUID(const std::string& uid) const; // present or not
    SimProcess* findProcess(ObjectID id) const;
    SimProcess* processByPID(pid_t pid) const;
    SimTap* findTap(ObjectID id) const;
    SimTap* tapByUUID(const std::string& uuid) const;
    bool isStream(ObjectID id, double* rate, uint32_t* channels) const;
    std::vector<ObjectID> deviceList() const;
    std::vector<ObjectID> processList() const;
    ObjectID addDeviceLocked(const SimDeviceSpec& spec);
    pid_t addProcessLocked(const SimProcessSpec& spec, SimSignal signal, bool launched, Changes& changes);
    pid_t freePIDLocked();
    void removeProcessLocked(SimProcess* process, Changes& changes);
    void chooseDefaultOutputLocked(Changes& changes);
    bool failureLocked(SimFailure::Operation op, ObjectID object, FourCharCode selector, OSStatus* status);
    void fire(const Changes& changes) { listeners_.notify(changes); }
    // Installs a driver and records it in the driver folder, when there is one; `kept` tells
    // whether the folder holds it afterwards (true without a folder). False for unknown names.
    bool installAndKeep(const std::string& driverName, bool* kept = nullptr);
    // Installs the drivers whose installation waited for a restart, and takes them off the
    // folder's pending ones.
    void completeInstalls(const std::vector<std::string>& drivers);
    std::shared_ptr<const SimDriverFolder> driverFolder() const;

    // Properties (lock held).
    // A text property leaves its text in `text` (when given) and an 8-byte placeholder in `out`.
    OSStatus readProperty(
        ObjectID object, const PropertyAddress& address, std::vector<uint8_t>& out, std::string* text);
    OSStatus readDeviceProperty(
        const SimDevice& device, const PropertyAddress& address, std::vector<uint8_t>& out);
    OSStatus writeProperty(
        ObjectID object, const PropertyAddress& address, uint32_t size, const void* data, Changes& changes);
    SimControl* controlLocked(SimDevice& device, FourCharCode scope, uint32_t element) const;

    // Audio (lock held unless noted).
    void routesLocked(const SimDevice& device, bool input, std::vector<Route>& out) const;
    uint32_t channelCount(const SimDevice& device, bool input) const;
    bool deviceRunningLocked(const SimDevice& device) const;
    bool anyCallbackStartedLocked() const { return !runners_.empty(); }
    // Whether the device's outputs count in its statistics (physical outputs that are plugged in).
    bool countsOutputLocked(const SimDevice& device) const;
    // Counts the silent cycles since the device's statistics last counted, up to `cycle`.
    void countSilenceLocked(SimDevice& device, uint64_t cycle);
    bool processPlaysLocked(const SimProcess& process) const;
    bool processMutedLocked(const SimProcess& process) const;
    void renderTapLocked(const SimTap& tap, uint64_t cycle, float* out) const;
    uint64_t cycleNowLocked() const; // the machine cycle a device runs now
    void fillInputsLocked(DeviceRunner& runner, uint64_t cycle);
    void deliverOutputsLocked(const DeviceRunner& runner, uint64_t cycle);
    void closeCycleLocked(uint64_t cycle); // the clock: default output, statistics
    void runCycle(ObjectID device, DeviceRunner& runner); // takes the lock itself
    void clockTick(); // takes the lock itself
    void startRunnerLocked(SimDevice& device);
    std::shared_ptr<DeviceRunner> takeRunnerLocked(ObjectID device);
    void finishRunner(std::shared_ptr<DeviceRunner> runner); // lock not held
    void waitForCalls(SimIOProc& proc); // lock not held
    // What a stop left to do once the lock is released: wait for calls in flight, end the I/O
    // threads, announce the changes.
    struct Stopping {
        std::vector<std::shared_ptr<SimIOProc>> procs;
        std::vector<std::shared_ptr<DeviceRunner>> runners;
        Changes changes;
    };
    void settle(Stopping& stopping); // lock not held
    OSStatus stopProc(ObjectID device, IOProcID proc, bool destroy);
    std::shared_ptr<DeviceRunner> runnerLocked(ObjectID device) const;
    void addSignalLocked(const SimProcess& process, uint64_t frame, uint32_t channels, float* out) const;
    void stopProcsLocked(SimDevice& device, std::vector<std::shared_ptr<SimIOProc>>& stopped);

    const SimClockMode mode_;
    const double sampleRate_;
    const uint32_t bufferFrames_;

    mutable std::mutex mutex_;
    ObjectID nextID_ = 2;
    IOProcID nextProc_ = 1;
    pid_t nextPID_ = 60000;
    uint64_t frame_ = 0; // stepped: frames closed by the clock; real time: start of the current cycle
    uint64_t nextToClose_ = 0; // the first cycle the clock has not closed
    std::chrono::steady_clock::time_point epoch_; // real time: start of cycle 0
    std::chrono::nanoseconds period_ { 0 }; // one cycle
    ObjectID defaultOutput_ = 0;
    ObjectID ownProcess_ = 0;
    SimDeviceTable devices_; // in creation order
    SimCycleWriters writers_; // the devices written in each recent cycle
    std::vector<std::unique_ptr<SimProcess>> processes_;
    std::vector<std::unique_ptr<SimTap>> taps_;
    std::vector<SimFailure> failures_;
    std::vector<std::string> pendingDrivers_; // driver file names, in order
    std::shared_ptr<const SimDriverFolder> driverFolder_; // none: nothing outlives the machine
    SimCycleSlots ownOut_; // stereo: what the program's callbacks wrote, per cycle
    std::vector<std::shared_ptr<DeviceRunner>> runners_;
    std::vector<std::shared_ptr<DeviceRunner>> finished_; // stopped from their own thread; joined later

    SimListeners listeners_;
    std::unique_ptr<IOThread> clock_;
};
