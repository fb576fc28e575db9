// The single store of the application: the virtual devices and scenes with their files, the
// machine's devices and processes, one audio engine per applied device, and every value the views
// show. Main thread only. Each published value has a change signal that fires only when the value
// really changed; a scene outcome also when it repeats the one before.
//
// The class is spread over several files by concept: RouterStore.cpp (state, start-up, files,
// shut-down), RouterStoreApply.cpp (engines and meters), RouterStoreHealing.cpp (environment
// refresh), RouterStoreSources.cpp (source catalog), RouterStoreQueries.cpp, and one file per group
// of editing operations.
#pragma once

#include "Audio/AudioDeviceInfo.h"
#include "Audio/AudioEngineProtocol.h"
#include "Audio/AudioProcessInfo.h"
#include "Model/DeviceRuntime.h"
#include "Model/DeviceStatus.h"
#include "Model/Message.h"
#include "Model/ModelFiles.h"
#include "Model/Preset.h"
#include "Model/ReferenceDate.h"
#include "Model/SourceOption.h"
#include "Model/StoreClock.h"
#include "Model/UnreadableFile.h"
#include "Model/VirtualDeviceConfig.h"
#include "Platform/FileStamp.h"
#include "Platform/HardwareLayer.h"
#include "Platform/Uuid.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class DeviceEngine;

class RouterStore : public QObject {
    Q_OBJECT

public:
    enum class EngineKind { mixer, tap };
    using EngineFactory = std::function<std::unique_ptr<AudioEngineProtocol>(EngineKind)>;
    using ConfigBody = std::function<void(VirtualDeviceConfig&)>;
    using KeepCopy = std::function<UnreadableFile::Kept(const std::filesystem::path&)>;

    // What a host (the program or a test) decides about a store it makes.
    struct Options {
        std::shared_ptr<StoreClock> clock; // none: StoreClock::system()
        EngineFactory engineFactory; // none: DeviceEngine for mixer, TapEngine for tap
        std::optional<std::vector<std::string>> arguments; // none: the application's arguments
        // Keeps a copy of a state file before bytes the program has not seen are written over;
        // gives the copy, or none (with why, when it can tell) when no copy could be kept. None:
        // UnreadableFile::keepCopy.
        KeepCopy keepCopy;
    };

    // The one instance of the program, made on first use (main thread).
    static RouterStore& shared();

    // Folder, orphan sweep, files, first refresh and, when there is no config, the first one.
    // Starts no engine. Tests make fresh stores with a temporary HOME.
    explicit RouterStore(Options options = {}, QObject* parent = nullptr);
    ~RouterStore() override;
    RouterStore(const RouterStore&) = delete;
    RouterStore& operator=(const RouterStore&) = delete;

    // ---- Published state
    const std::vector<VirtualDeviceConfig>& configs() const { return configs_; }
    const std::vector<Preset>& presets() const { return presets_; }
    const std::optional<Message>& presetMessage() const { return presetMessage_; }
    bool recording() const { return recording_; }
    const std::optional<Date>& recordingStartedAt() const { return recordingStartedAt_; }
    const std::optional<Message>& recordingMessage() const { return recordingMessage_; }
    const std::optional<std::filesystem::path>& lastRecordingURL() const { return lastRecordingURL_; }
    const std::map<Uuid, DeviceStatus>& statuses() const { return statuses_; }
    const std::map<Uuid, DeviceRuntime>& runtimes() const { return runtimes_; }
    const std::map<Uuid, std::vector<float>>& levels() const { return levels_; }
    const std::map<Uuid, std::vector<float>>& peaks() const { return peaks_; }
    const std::map<Uuid, std::map<Uuid, std::vector<float>>>& monitorLevels() const { return monitorLevels_; }
    const std::optional<Uuid>& selectedID() const { return selectedID_; }
    const std::optional<std::string>& installMessage() const { return installMessage_; }
    const std::optional<float>& systemVolume() const { return systemVolume_; }
    const std::vector<SourceOption>& availableSources() const { return availableSources_; }
    bool permissionNeedsRestart() const { return permissionNeedsRestart_; }
    bool micDenied() const { return micDenied_; }
    bool screenCaptureDenied() const { return screenCaptureDenied_; }
    const std::vector<AudioDeviceInfo>& devices() const { return devices_; }
    const std::vector<AudioProcessInfo>& processes() const { return processes_; }
    const std::optional<std::string>& sinkMessage() const { return sinkMessage_; }
    bool launchAtLogin() const { return launchAtLogin_; }
    const std::optional<std::string>& launchAtLoginMessage() const { return launchAtLoginMessage_; }
    bool driverRebootNeeded() const { return driverRebootNeeded_; }
    // The state files ("config.json", "scenes.json") found unreadable and left as they are, so this
    // run's changes to them are not saved, with why: the errno of a file that could not be read (no
    // permission, a folder, a loop of links, ...), or 0 for one that was read but is not in the
    // stored format and that no copy could be kept of. Until the user has been told.
    const std::map<std::filesystem::path, int>& unsavedFiles() const { return unsavedFiles_; }
    // The state files found at start in no stored format, each with the copy kept of it before it
    // is written over: this run started without what they held. Until the user has been told.
    const std::map<std::filesystem::path, std::filesystem::path>& setAsideFiles() const
    {
        return setAsideFiles_;
    }
    // The state files found, right before a write, to hold bytes the program had neither read nor
    // written there (another program's or a sync's, or a file that appeared behind a link), each
    // with the copy kept of those bytes before the program's were written. Until the user has been
    // told.
    const std::map<std::filesystem::path, std::filesystem::path>& keptOutsideWrites() const
    {
        return keptOutsideWrites_;
    }
    // The state files whose last write failed, with the errno of that write: the changes since are
    // not saved yet. Each is written again every writeRetryInterval and at quit; a file leaves the
    // list only when a write of it succeeds. A file whose link leads nowhere at start is listed
    // from the start; holding nothing of the user's yet (the first device is the start's own), it
    // is written only once its contents change (so is one whose link leads into a folder without
    // it), and it leaves the list once the link leads somewhere (checked every
    // writeRetryInterval).
    const std::map<std::filesystem::path, int>& failedWrites() const { return failedWrites_; }
    // The files of failedWrites() not written because they hold bytes written outside the program
    // and no copy of those could be kept; their errno is the copy's. Announced with failedWrites.
    const std::set<std::filesystem::path>& unkeptOutsideWrites() const { return unkeptOutsideWrites_; }
    // Whether the file is in failedWrites() (as EBUSY) because it holds bytes written outside the
    // program that may still be being written: the change waits until they stay as they are (a
    // look in the stored format, or looksBeforeSettingAside looks in any), at most that many looks,
    // or the quit, and then keeps them in a copy before it is written. Announced with failedWrites.
    bool awaitsOutsideWriter(const std::filesystem::path& file) const
    {
        return awaitedWriters_.contains(file);
    }
    // Whether the user has dismissed the failed writes as they stand: true until a file fails that
    // had not, or fails for another cause. failedWritesChanged() also announces a change of this.
    bool failedWritesDismissed() const { return dismissedWrites_ == failedWrites_; }
    static constexpr StoreClock::Seconds writeRetryInterval { 3.0 };
    // Looks in a row (writeRetryInterval apart) that must find a file in no stored format behind a
    // link as it was before it is set aside: a writer that paused half-way is let finish. Also the
    // most looks a change waits for another program's write to end.
    static constexpr int looksBeforeSettingAside = 10;

    // The few published values the views write themselves.
    void setSelectedID(std::optional<Uuid> id);
    void setSystemVolume(std::optional<float> volume);
    void setRecordingMessage(std::optional<Message> message);
    void setPresetMessage(std::optional<Message> message);
    // Also stored in the user defaults, where the next run reads it.
    void setDriverRebootNeeded(bool needed);
    // The user has been told about the unsaved files (they stay protected), the files set aside
    // and the failed writes (they stay listed and are still written again).
    void acknowledgeUnsavedFiles();

    // The store's time, for views that show how long something has been running.
    StoreClock& clock() const { return *clock_; }

    // ---- Life cycle
    // Permissions, observers, hardware listeners and timers; only the first call does anything.
    void start();
    // Timers and listeners gone, every engine stopped and forgotten. Writes nothing.
    void shutdown();
    // Notifications the host delivers on the main thread.
    void applicationDidBecomeActive();
    // Writes the files whose last write failed, then shuts down.
    void applicationWillTerminate();
    // The host's answer to "is a window visible that can become the main window" (meters run only
    // then). Without one the store assumes a window.
    void setWindowVisibilityProbe(std::function<bool()> probe);

    // ---- Environment and engines
    void refreshEnvironment();
    void apply(const VirtualDeviceConfig& config);
    void applyAll();
    void stop(const Uuid& id);

    // ---- Source catalog
    std::vector<SourceOption> computeSourceOptions();
    std::vector<ObjectID> resolveProcessIDs(const std::vector<std::string>& keys) const;
    std::string displayName(const std::string& sourceKey) const; // displayName(forSourceKey:)
    bool isSourceActive(const std::string& key) const;
    // displayName(forAppRoot:)
    static std::optional<std::string> displayNameForAppRoot(const std::string& root);

    // ---- Queries
    std::optional<VirtualDeviceConfig> config(const Uuid& id) const;
    std::string defaultClockUID() const;
    std::string defaultSinkUID() const;
    bool usesMixer(const Uuid& id) const;
    bool monitorAllowed(const Uuid& id) const;
    std::vector<MonitorSpec> monitorSpecs(const VirtualDeviceConfig& config) const;
    int maxPairs(const Uuid& id) const;
    // What sets a device's pair limit: the channels of its loopback sink, or the mixer's own cap.
    struct PairLimit {
        int pairs;
        std::optional<int> sinkChannels; // the listed loopback sink's channels, when there is one
        bool capped; // the mixer's cap, not the sink, sets the limit
    };
    PairLimit pairLimit(const Uuid& id) const;
    // How the store words the mixer's cap when it refuses more pairs.
    static constexpr const char* pairCapText = "最多 4 对声道（8 声道）";
    std::optional<std::string> aggregateUID(const Uuid& id) const; // aggregateUID(for:)
    std::vector<AudioDeviceInfo> outputDevices() const;
    std::vector<AudioDeviceInfo> monitorCandidates() const;
    double sourceGain(const Uuid& id, const std::string& key) const;
    bool blackHoleInstalled() const;
    bool needsSinkInstall() const;
    std::filesystem::path recordingsFolder() const;

    // ---- Editing: devices and sources
    void addDevice();
    void deleteDevice(const Uuid& id);
    void rename(const Uuid& id, const std::string& name);
    void toggleEnabled(const Uuid& id);
    void setMuteSources(const Uuid& id, bool on);
    void setClock(const Uuid& id, const std::string& uid);
    void splitBySource(const Uuid& id);
    void addSource(const Uuid& id, const std::string& key);
    // Lists the key as a source and links it stereo into that pair only (one save, one apply).
    void addSourceToPair(const Uuid& id, const Uuid& pairID, const std::string& key);
    void removeSource(const Uuid& id, const std::string& key);
    void toggleSourceEnabled(const Uuid& id, const std::string& key);

    // ---- Editing: pairs and links
    void toggleSource(const Uuid& id, const Uuid& pairID, const std::string& key);
    void toggleLink(
        const Uuid& id, const Uuid& pairID, int outChannel, const std::string& key, int sourceChannel);
    void moveSourceLink(
        const Uuid& id, const std::string& key, int sourceChannel, const Uuid& toPair, int outChannel);
    void clearChannel(const Uuid& id, const Uuid& pairID, int outChannel);
    void addPair(const Uuid& id);
    void removePair(const Uuid& id, const Uuid& pairID);

    // ---- Monitors, gains and device volume
    void setSourceGain(const Uuid& id, const std::string& key, double gain);
    void setDeviceVolume(const Uuid& id, double volume);
    void addMonitor(const Uuid& id, const std::string& deviceUID);
    void removeMonitor(const Uuid& id, const Uuid& monitorID);
    void toggleMonitor(const Uuid& id, const Uuid& monitorID);
    void setMonitorSource(const Uuid& id, const Uuid& monitorID, int channel, int source);
    void setMonitorVolume(const Uuid& id, const Uuid& monitorID, double volume);

    // ---- Scenes
    void savePreset(const std::string& name);
    void applyPreset(const Preset& preset);
    void deletePreset(const Uuid& id);
    void exportPresets();
    void importPresets();

    // ---- Recording
    void toggleRecording(const Uuid& id);
    void revealRecordings();

    // ---- Permissions
    void requestScreenCapture();
    void requestMic();

    // ---- Driver installation, login item, relaunch
    void installSink();
    void installSink16ch();
    void installSinkViaTerminal();
    void checkPendingDrivers();
    void setLaunchAtLogin(bool on);
    void relaunchApp();

signals:
    void configsChanged();
    void presetsChanged();
    void presetMessageChanged();
    void recordingChanged();
    void recordingStartedAtChanged();
    void recordingMessageChanged();
    void lastRecordingURLChanged();
    void statusesChanged();
    void runtimesChanged();
    void levelsChanged();
    void peaksChanged();
    void monitorLevelsChanged();
    void selectedIDChanged();
    void installMessageChanged();
    void systemVolumeChanged();
    void availableSourcesChanged();
    void permissionNeedsRestartChanged();
    void micDeniedChanged();
    void screenCaptureDeniedChanged();
    void devicesChanged();
    void processesChanged();
    void mixerModeChanged();
    void sinkMessageChanged();
    void launchAtLoginChanged();
    void launchAtLoginMessageChanged();
    void driverRebootNeededChanged();
    void unsavedFilesChanged();
    void setAsideFilesChanged();
    void keptOutsideWritesChanged();
    void failedWritesChanged();
    // Right before devices that arrived behind config.json's link take the place of the ones held:
    // an edit under way (a name being typed) is the user's change and is to be finished now, so that
    // it is written and what arrived is kept aside, as for any change made before it arrived.
    void aboutToReadArrivedDevices();

private:
    friend struct RouterStoreProbe; // tests

    // Assigns and signals when the value differs; whether it did.
    template <typename T> bool publish(T& field, T value, void (RouterStore::*changed)())
    {
        if (field == value)
            return false;
        field = std::move(value);
        emit(this->*changed)();
        return true;
    }
    template <typename K, typename V>
    void publishEntry(
        std::map<K, V>& map, const K& key, std::optional<V> value, void (RouterStore::*changed)())
    {
        auto it = map.find(key);
        if (!value) {
            if (it == map.end())
                return;
            map.erase(it);
        } else if (it == map.end()) {
            map.emplace(key, std::move(*value));
        } else if (it->second == *value) {
            return;
        } else {
            it->second = std::move(*value);
        }
        emit(this->*changed)();
    }

    void setStatus(const Uuid& id, DeviceStatus status);
    void setRuntime(const Uuid& id, std::optional<DeviceRuntime> runtime);
    void setMixerMode(const Uuid& id, std::optional<bool> mixer);
    void setConfigs(std::vector<VirtualDeviceConfig> configs);
    void setPresets(std::vector<Preset> presets);

    // ---- Files
    // Removes what writes of the state files left behind when the process died half-way.
    void removeUnfinishedWrites();
    void load();
    // Takes what "config.json" held, as a start does: the devices (ids renewed, clocks moved off
    // devices with inputs) become the configs, the first selected, and the file is written back;
    // a file in no stored format is kept aside (and written afresh by the caller that wants it).
    void takeConfigs(ModelFiles::Loaded<VirtualDeviceConfig> loaded);
    // Keeps a copy of a state file that was read but could not be decoded (error 0); whether one
    // was kept. A file that could not be read (its errno) has nothing to copy and is left alone.
    bool keepUnreadable(const std::filesystem::path& file, int error);
    void persist();
    // None when "scenes.json" now holds the scenes, else why not, in words for the user. A write
    // that succeeds takes back a scene message that said a change was not saved.
    std::optional<std::string> persistPresets();
    // The message of a scene operation: `done` when "scenes.json" was written, otherwise that
    // `what` was not saved and why (`notSaved`).
    void setPresetOutcome(
        const std::optional<std::string>& notSaved, std::optional<Message> done, Message what);
    // Writes a state file (none: a model that could not be encoded) and publishes how it went; the
    // errno when it failed. A support folder that is missing is made again first, so its failure,
    // not the missing folder, is what the user is told.
    std::optional<int> saveStateFile(
        const std::filesystem::path& file, const std::optional<std::string>& text);
    // Before `text` replaces the file: bytes there that the program neither read nor wrote are
    // copied aside and the copy published, once they stay as they are. 0 when the write may go
    // ahead, else why not (EBUSY while they may still be being written, the copy failed, or what is
    // there cannot be read).
    int keepOutsideWrite(const std::filesystem::path& file, const std::string& text);
    // Whether another program's `bytes` at the file have stopped changing: the file stayed as it
    // is from one look to the next in the stored format, or for looksBeforeSettingAside looks in
    // any, or the change has waited that long, or the program quits. Notes the first look.
    bool outsideWriteSettled(const std::filesystem::path& file, const std::string& bytes);
    // Whether the file's last write failed with changes of this run in it (a file only found at
    // start to be written in vain holds none back); without a file, whether any does.
    bool holdsBackChanges(const std::filesystem::path& file) const;
    bool holdsBackChanges() const;
    // Looks behind the links that led nowhere at start and at the files whose change waits for
    // another program, then writes again each file that holds back changes.
    void retryFailedWrites();
    // A link listed since start only says again where it leads, until it leads somewhere; the file
    // that then appears behind it is read.
    void lookBehindLinks();
    void writeHeldBack();
    // Reads a state file whose link had no file behind it at start and that the user has not
    // changed since, as the start would have read it; nothing while no file is there, or while
    // the file is empty or changed since the look before (or, in no stored format, since several).
    // A file in no stored format is kept aside and left as it is; an edit under way is finished
    // first, and when it changed the devices, what arrived is kept aside and not read.
    void readAppearedFile(const std::filesystem::path& file);
    // How many looks in a row before this one found the file behind the link as it is now (0 when
    // it changed, or is not there); notes how it is.
    int looksUnchanged(const std::filesystem::path& file);
    // The retry runs while a file is listed as failing.
    void scheduleRetry();
    void loadPresets();
    // Takes what "scenes.json" held, as a start does; whether it was in the stored format (a file
    // that was not is kept aside, or left alone when no copy could be kept).
    bool takePresets(ModelFiles::Loaded<Preset> loaded);
    // Notes a state file missing at start. Behind a link it is not written until the user changes
    // what it holds, and is looked behind meanwhile; listed as a failed write while the link leads
    // nowhere, with nothing held back for it.
    void noteMissing(const std::filesystem::path& file);

    // ---- Start-up pieces
    // Whether a start applies the enabled devices (not with "--no-autostart").
    bool autostarts() const;
    void installListeners();
    void removeListeners();
    void pollSystemVolume();
    void pollSources();
    void requestPermissionThenApply();
    void permissionMayHaveChanged();
    bool hasVisibleWindow() const;

    // ---- Queries
    // The config's sink UID, or the default sink when it names none.
    std::string sinkUID(const VirtualDeviceConfig& config) const;
    // The first device of the published list with that UID.
    const AudioDeviceInfo* listedDevice(const std::string& uid) const;
    // The mixer when the config's sink is listed with inputs, else taps.
    EngineKind engineKind(const VirtualDeviceConfig& config) const;

    // ---- Engines
    void tickLevels();
    // Stops every device and forgets every engine, before the device list is replaced.
    void stopAll();
    std::unique_ptr<AudioEngineProtocol> makeEngine(EngineKind kind);
    // What a kind of engine needs right before its start.
    void prepareStart(AudioEngineProtocol& engine, const VirtualDeviceConfig& config);
    // The config's engine when it is a mixer engine.
    DeviceEngine* mixerEngine(const Uuid& id) const;
    AudioEngineProtocol* engine(const Uuid& id) const;
    // Publishes an apply that cannot run: its engine stops, the runtime stays for healing.
    void failApply(const Uuid& id, const std::string& message);
    // Finishes the recording the config's engine runs, reports its file and clears the flags.
    void endRecordingOf(const Uuid& id);
    // Ends a recording whose file stopped growing (a full disk) as soon as the worker noted it.
    void endCutRecordings();
    void silenceMeters(const Uuid& id);
    void syncMonitors(const Uuid& id);

    // ---- Healing
    void healIfNeeded();
    void rebuildIfAggregateLost();
    std::vector<ObjectID> currentProcessSet(const VirtualDeviceConfig& config) const;
    // Devices other than the ones this program made.
    std::vector<std::string> foreignDeviceUIDs() const;
    // Whether the machine lists a device of that name right now (not the published list).
    static bool deviceNamedNow(const std::string& name);

    // ---- Editing
    void mutate(const Uuid& id, bool reapply, const ConfigBody& body);

    // ---- Driver installation
    void waitForDriverInstall(int attempts);
    void promptRestartIfNeeded();
    void restartMac();
    // Points the mixer-mode devices that `moves` picks (given the device and its sink's name) at
    // the sink with that UID.
    void moveMixerSinks(
        std::string uid, const std::function<bool(const VirtualDeviceConfig&, const std::string&)>& moves);
    // Runs the step on the main thread after the delay, unless the store is gone by then.
    void later(StoreClock::Seconds delay, std::function<void()> step);

    // ---- Stored properties, in the order the views know them
    std::vector<VirtualDeviceConfig> configs_;
    std::vector<Preset> presets_;
    std::optional<Message> presetMessage_;
    bool presetMessageNotSaved_ = false; // presetMessage_ says a change did not reach scenes.json
    bool recording_ = false;
    std::optional<Date> recordingStartedAt_;
    std::optional<Message> recordingMessage_;
    std::optional<std::filesystem::path> lastRecordingURL_;
    std::map<Uuid, DeviceStatus> statuses_;
    std::map<Uuid, DeviceRuntime> runtimes_;
    std::map<Uuid, std::vector<float>> levels_;
    std::map<Uuid, std::vector<float>> peaks_;
    std::map<Uuid, std::map<Uuid, std::vector<float>>> monitorLevels_;
    std::optional<Uuid> selectedID_;
    std::optional<std::string> installMessage_;
    std::optional<float> systemVolume_;
    std::vector<SourceOption> availableSources_;
    bool permissionNeedsRestart_ = false;
    bool micDenied_ = false;
    bool screenCaptureDenied_ = false;
    std::vector<AudioDeviceInfo> devices_;
    std::vector<AudioProcessInfo> processes_;
    std::map<Uuid, std::unique_ptr<AudioEngineProtocol>> engines_;
    std::map<Uuid, bool> mixerMode_;
    std::filesystem::path appSupport_;
    std::filesystem::path configURL_;
    std::unique_ptr<StoreClock::Timer> levelTimer_; // also marks the store as started
    std::optional<std::string> sinkMessage_;
    bool launchAtLogin_ = false;
    std::optional<std::string> launchAtLoginMessage_;
    bool driverRebootNeeded_ = false;
    std::map<std::filesystem::path, int> unsavedFiles_;
    std::map<std::filesystem::path, std::filesystem::path> setAsideFiles_;
    std::map<std::filesystem::path, int> failedWrites_;
    std::map<std::filesystem::path, int> dismissedWrites_; // failedWrites_ as the user dismissed it
    std::map<std::filesystem::path, std::filesystem::path> keptOutsideWrites_;
    std::set<std::filesystem::path> unkeptOutsideWrites_;
    // What the program last read from or wrote to each state file; none for no file there.
    std::map<std::filesystem::path, std::optional<std::string>> seenBytes_;
    std::unique_ptr<StoreClock::Timer> writeRetry_; // while a file is listed as failing
    // State files whose link had no file behind it at start and whose contents have not changed
    // since: listed in failedWrites_ while the link leads nowhere, never written, and read once a
    // file is behind it and settled.
    std::set<std::filesystem::path> unwrittenLinks_;
    // State files whose change waits for another program's write to end, with the looks waited.
    std::map<std::filesystem::path, int> awaitedWriters_;
    // The quit writes what is held back, whatever another program may still be writing.
    bool quitting_ = false;
    // How each file behind such a link, or awaited, was at the last look, and for how many looks
    // before.
    struct Look {
        FileStamp stamp;
        int unchangedLooks = 0;
    };
    std::map<std::filesystem::path, Look> lookedAt_;
    std::unique_ptr<StoreClock::Timer> envTimer_;
    std::unique_ptr<StoreClock::Timer> sysVolTimer_;
    std::optional<ListenerToken> processListListener_;
    std::optional<ListenerToken> devicesListener_;
    bool devicesDirty_ = true;
    std::map<Uuid, int> lostStreak_;
    bool didPromptRestart_ = false;
    std::optional<StoreClock::TimePoint> lastDeviceRefresh_; // none: the distant past
    std::unique_ptr<StoreClock::Timer> sourceTimer_;
    // Delayed steps of the driver flows; each one's flag is set once it ran.
    std::vector<std::pair<std::shared_ptr<bool>, std::unique_ptr<StoreClock::Timer>>> delayedSteps_;

    // Names of application bundles resolved during this run, by bundle root.
    static std::map<std::string, std::string> appNameCache;

    // ---- Host seams and bookkeeping beyond the published picture
    std::shared_ptr<StoreClock> clock_;
    EngineFactory engineFactory_;
    std::vector<std::string> arguments_;
    std::function<bool()> windowVisible_;
    KeepCopy keepCopy_;
    // A file found unreadable whose copy could not be kept is never written over.
    bool configWriteBlocked_ = false;
    bool scenesWriteBlocked_ = false;
    // The situation a healing apply was last tried in without getting the config running; it is
    // tried again only when the processes or the devices around it change.
    struct HealAttempt {
        std::vector<ObjectID> processes;
        std::vector<std::string> deviceUIDs;
        bool operator==(const HealAttempt&) const = default;
    };
    std::map<Uuid, HealAttempt> healTried_;
    // The engine kind each config's last apply chose; a sink that comes or goes changes it.
    std::map<Uuid, EngineKind> appliedKinds_;
    // When a refresh first found a config's kind different from the applied one.
    std::map<Uuid, StoreClock::TimePoint> kindChangeSince_;
    // Rebuilds in a row after which the device still did not appear (capped at the longest wait).
    std::map<Uuid, int> rebuildFailures_;
    // Running configs whose device has been missing past the detection window: they show starting
    // until a device of their name is there again.
    std::set<Uuid> missingDevices_;
};
