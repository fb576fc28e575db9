#include "Model/RouterStore.h"

#include "Audio/AppPaths.h"
#include "Audio/AudioSystem.h"
#include "Audio/LaunchAtLogin.h"
#include "Audio/Log.h"
#include "Audio/LogFormat.h"
#include "Model/DriverRebootFlag.h"
#include "Model/ModelFiles.h"
#include "Model/SourceKey.h"
#include "Model/UnreadableFile.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace {

constexpr PropertyAddress deviceListAddress { fourCC("dev#"), Scope::global, 0 };
constexpr PropertyAddress processListAddress { fourCC("prs#"), Scope::global, 0 };

std::vector<std::string> applicationArguments()
{
    std::vector<std::string> args;
    if (QCoreApplication::instance())
        for (const auto& arg : QCoreApplication::arguments())
            args.push_back(arg.toStdString());
    return args;
}

std::string joined(const std::vector<std::string>& items, const std::string& separator)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i ? separator : "") + items[i];
    return text;
}

}

std::map<std::string, std::string> RouterStore::appNameCache;

RouterStore& RouterStore::shared()
{
    // Made once and kept for the life of the process; will-terminate shuts it down.
    static RouterStore* instance = new RouterStore();
    return *instance;
}

RouterStore::RouterStore(Options options, QObject* parent)
    : QObject(parent)
    , clock_(options.clock ? std::move(options.clock) : StoreClock::system())
    , engineFactory_(std::move(options.engineFactory))
    , arguments_(options.arguments ? std::move(*options.arguments) : applicationArguments())
    , keepCopy_(options.keepCopy ? std::move(options.keepCopy) : UnreadableFile::keepCopy)
{
    driverRebootNeeded_ = DriverRebootFlag::stored();
    launchAtLogin_ = LaunchAtLogin::isEnabled();

    appSupport_ = AppPaths::ensureAppSupport();
    configURL_ = appSupport_ / ModelFiles::configFileName;
    removeUnfinishedWrites();

    const auto swept = AudioSystem::sweepOrphanAggregates(AudioSystem::publicPrefix);
    if (!swept.empty())
        Log::write("swept " + std::to_string(swept.size()) + " orphan aggregates");

    load();
    loadPresets();
    refreshEnvironment();

    if (configs_.empty()) {
        VirtualDeviceConfig first;
        first.name = "Tavrine";
        first.pairs = { ChannelPair::fromSourceKeys({ SourceKey::systemGlobal }) };
        first.clockDeviceUID = defaultClockUID();
        setConfigs({ first });
        setSelectedID(first.id);
        // The first device is the start's own, not a change of the user's: a link that leads
        // nowhere is not written with it, so devices that appear there meanwhile are kept.
        if (!unwrittenLinks_.contains(configURL_))
            persist();
    }
}

RouterStore::~RouterStore()
{
    shutdown();
}

// ---- Published values

void RouterStore::setSelectedID(std::optional<Uuid> id)
{
    publish(selectedID_, std::move(id), &RouterStore::selectedIDChanged);
}

void RouterStore::setSystemVolume(std::optional<float> volume)
{
    publish(systemVolume_, volume, &RouterStore::systemVolumeChanged);
}

void RouterStore::setRecordingMessage(std::optional<Message> message)
{
    publish(recordingMessage_, std::move(message), &RouterStore::recordingMessageChanged);
}

void RouterStore::setPresetMessage(std::optional<Message> message)
{
    presetMessageNotSaved_ = false;
    if (!message) {
        publish(presetMessage_, std::optional<Message>(), &RouterStore::presetMessageChanged);
        return;
    }
    // Each outcome is news, also one equal to the message still showing: it is told again, so
    // that it shows for its whole time from now.
    presetMessage_ = std::move(message);
    emit presetMessageChanged();
}

void RouterStore::setStatus(const Uuid& id, DeviceStatus status)
{
    publishEntry(
        statuses_, id, std::optional<DeviceStatus>(std::move(status)), &RouterStore::statusesChanged);
}

void RouterStore::setRuntime(const Uuid& id, std::optional<DeviceRuntime> runtime)
{
    publishEntry(runtimes_, id, std::move(runtime), &RouterStore::runtimesChanged);
}

void RouterStore::setMixerMode(const Uuid& id, std::optional<bool> mixer)
{
    publishEntry(mixerMode_, id, mixer, &RouterStore::mixerModeChanged);
}

void RouterStore::setConfigs(std::vector<VirtualDeviceConfig> configs)
{
    publish(configs_, std::move(configs), &RouterStore::configsChanged);
}

void RouterStore::setPresets(std::vector<Preset> presets)
{
    publish(presets_, std::move(presets), &RouterStore::presetsChanged);
}

// ---- Start and shut-down

void RouterStore::start()
{
    if (levelTimer_)
        return;
    Log::write("store.start() args=" + joined(arguments_, " "));
    if (autostarts())
        requestPermissionThenApply();

    installListeners();
    setSystemVolume(AudioSystem::systemOutputVolume());

    // The timers belong to the store, so their work never outlives it.
    using S = StoreClock::Seconds;
    sysVolTimer_ = clock_->repeat(S(0.3), [this] { pollSystemVolume(); });
    levelTimer_ = clock_->repeat(S(1.0 / 12.0), [this] { tickLevels(); });
    sourceTimer_ = clock_->repeat(S(2.0), [this] { pollSources(); });
    envTimer_ = clock_->repeat(S(2.0), [this] { refreshEnvironment(); });
}

bool RouterStore::autostarts() const
{
    return std::ranges::find(arguments_, "--no-autostart") == arguments_.end();
}

void RouterStore::installListeners()
{
    // Deliveries are posted to the main thread. shutdown() removes the listeners before the store
    // goes, and Qt drops posted work whose store is gone.
    Dispatcher toMain = [this](std::function<void()> work) {
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    };
    ListenerToken token = 0;
    if (hardware().addPropertyListener(
            kSystemObject, deviceListAddress, toMain,
            [this](ObjectID, const std::vector<PropertyAddress>&) { devicesDirty_ = true; }, &token)
        == HwStatus::ok)
        devicesListener_ = token;
    if (hardware().addPropertyListener(
            kSystemObject, processListAddress, toMain,
            [this](ObjectID, const std::vector<PropertyAddress>&) { pollSources(); }, &token)
        == HwStatus::ok)
        processListListener_ = token;
}

void RouterStore::removeListeners()
{
    if (processListListener_) {
        hardware().removePropertyListener(kSystemObject, processListAddress, *processListListener_);
        processListListener_.reset();
    }
    if (devicesListener_) {
        hardware().removePropertyListener(kSystemObject, deviceListAddress, *devicesListener_);
        devicesListener_.reset();
    }
}

void RouterStore::applicationDidBecomeActive()
{
    if (levelTimer_)
        permissionMayHaveChanged();
}

void RouterStore::applicationWillTerminate()
{
    // The last chance for changes a failed write held back, also those waiting for another
    // program's write to end; the engines stop after. A file that appeared behind a link is left
    // for the next start to read.
    quitting_ = true;
    writeHeldBack();
    quitting_ = false;
    shutdown();
}

void RouterStore::setWindowVisibilityProbe(std::function<bool()> probe)
{
    windowVisible_ = std::move(probe);
}

bool RouterStore::hasVisibleWindow() const
{
    return !windowVisible_ || windowVisible_();
}

void RouterStore::pollSystemVolume()
{
    const auto volume = AudioSystem::systemOutputVolume();
    if (volume && systemVolume_ && std::fabs(*volume - *systemVolume_) < 0.005f)
        return;
    setSystemVolume(volume);
}

void RouterStore::pollSources()
{
    publish(processes_, AudioSystem::processes(), &RouterStore::processesChanged);
    std::vector<std::string> before;
    for (const auto& option : availableSources_)
        before.push_back(option.key);
    publish(availableSources_, computeSourceOptions(), &RouterStore::availableSourcesChanged);
    std::vector<std::string> after, names;
    for (const auto& option : availableSources_) {
        after.push_back(option.key);
        names.push_back(option.name + (option.isPlaying ? "▶" : ""));
    }
    if (after != before)
        Log::write("sources changed: " + LogFormat::list(names));
}

void RouterStore::shutdown()
{
    writeRetry_.reset();
    levelTimer_.reset();
    envTimer_.reset();
    sysVolTimer_.reset();
    sourceTimer_.reset();
    removeListeners();
    for (auto& [id, engine] : engines_) {
        endRecordingOf(id);
        engine->stop();
        setStatus(id, DeviceStatus::off());
        setRuntime(id, std::nullopt);
    }
    // The one trace that the program ended without a live engine.
    if (!engines_.empty())
        Log::write("shutdown: stopped " + std::to_string(engines_.size()) + " engines");
    engines_.clear();
}
