// Installing the loopback driver, moving mixer-mode devices onto the 16-channel edition, offering
// the restart the new driver needs, the login item and starting the program anew.
#include "Model/RouterStore.h"

#include "Audio/AudioSystem.h"
#include "Audio/LaunchAtLogin.h"
#include "Audio/Log.h"
#include "Audio/SinkInstaller.h"
#include "Model/DriverRebootFlag.h"
#include "Platform/Alerts.h"
#include "Platform/AppRelauncher.h"
#include "Platform/MachineRestart.h"

#include <QPointer>
#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <filesystem>

namespace {

const std::string installed2chDriver = "/Library/Audio/Plug-Ins/HAL/BlackHole2ch.driver";

// Polls for a driver installed in Terminal: 40 checks 3 s apart, about two minutes.
constexpr int terminalInstallChecks = 40;
constexpr StoreClock::Seconds afterInstall2ch { 2.0 };
constexpr StoreClock::Seconds afterInstall16ch { 3.0 };
constexpr StoreClock::Seconds betweenChecks { 3.0 };

const std::string scanning = "已安装，正在重新扫描…";
const std::string failedPrefix = "安装失败：";

// The first device whose name contains `part` (case-sensitive). The program's own devices carry the
// names users give them, which may well name the driver.
const AudioDeviceInfo* firstNamed(const std::vector<AudioDeviceInfo>& devices, const std::string& part)
{
    auto it = std::ranges::find_if(devices, [&](const AudioDeviceInfo& d) {
        return d.name.find(part) != std::string::npos && !AudioSystem::isOwnDevice(d.uid);
    });
    return it == devices.end() ? nullptr : &*it;
}

// The first `count` user-perceived characters, so that a cut never splits one.
std::string firstCharacters(const std::string& text, int count)
{
    const QString whole = QString::fromStdString(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, whole);
    int end = 0;
    for (int i = 0; i < count; ++i) {
        const auto next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = int(next);
    }
    return whole.left(end).toStdString();
}

std::string boolText(bool value)
{
    return value ? "true" : "false";
}

}

bool RouterStore::blackHoleInstalled() const
{
    if (firstNamed(devices_, "BlackHole"))
        return true;
    std::error_code ignored;
    return std::filesystem::exists(installed2chDriver, ignored);
}

bool RouterStore::needsSinkInstall() const
{
    return !firstNamed(devices_, "BlackHole");
}

void RouterStore::setDriverRebootNeeded(bool needed)
{
    publish(driverRebootNeeded_, needed, &RouterStore::driverRebootNeededChanged);
    DriverRebootFlag::store(needed);
}

void RouterStore::installSink()
{
    if (SinkInstaller::canInstall16ch()) {
        installSink16ch();
        return;
    }
    QPointer<RouterStore> self(this);
    if (SinkInstaller::canInstallBundled()) {
        SinkInstaller::installBundled(SinkInstaller::driver2ch, [self](bool ok, std::string output) {
            if (!self)
                return;
            Log::write(
                "blackhole bundled install ok=" + boolText(ok) + " output=" + firstCharacters(output, 300));
            self->publish(self->installMessage_,
                std::optional(ok ? scanning : failedPrefix + firstCharacters(output, 120)),
                &RouterStore::installMessageChanged);
            self->later(afterInstall2ch, [store = self.data()] {
                store->refreshEnvironment();
                store->applyAll();
            });
        });
        return;
    }
    SinkInstaller::installWithBrew([self](bool ok, std::string output) {
        if (!self)
            return;
        Log::write("blackhole install ok=" + boolText(ok) + " output=" + firstCharacters(output, 200));
        self->refreshEnvironment();
        if (ok)
            self->applyAll();
    });
}

void RouterStore::installSink16ch()
{
    QPointer<RouterStore> self(this);
    SinkInstaller::installBundled(SinkInstaller::driver16ch, [self](bool ok, std::string output) {
        if (!self)
            return;
        Log::write("blackhole16 install ok=" + boolText(ok) + " " + firstCharacters(output, 200));
        self->publish(self->sinkMessage_,
            std::optional(ok ? std::string("已安装 BlackHole 16ch，正在重扫…")
                             : failedPrefix + firstCharacters(output, 120)),
            &RouterStore::sinkMessageChanged);
        if (ok)
            self->setDriverRebootNeeded(true);
        self->later(afterInstall16ch, [store = self.data()] {
            store->refreshEnvironment();
            const auto* sink = firstNamed(store->devices_, "BlackHole 16ch");
            if (!sink) {
                store->applyAll();
                return;
            }
            // Every mixer-mode device on some loopback driver goes to the new one.
            store->moveMixerSinks(sink->uid, [](const VirtualDeviceConfig&, const std::string& sinkName) {
                return sinkName.find("BlackHole") != std::string::npos;
            });
            store->persist();
            store->applyAll();
        });
    });
}

void RouterStore::installSinkViaTerminal()
{
    QPointer<RouterStore> self(this);
    SinkInstaller::installViaTerminal(SinkInstaller::driver16ch, [self](bool opened) {
        if (!self)
            return;
        if (!opened) {
            self->publish(self->sinkMessage_, std::optional<std::string>("App 内没有内置驱动"),
                &RouterStore::sinkMessageChanged);
            return;
        }
        self->publish(self->sinkMessage_, std::optional<std::string>("已打开终端，安装完成后回到这里"),
            &RouterStore::sinkMessageChanged);
        self->waitForDriverInstall(terminalInstallChecks);
    });
}

void RouterStore::waitForDriverInstall(int attempts)
{
    if (attempts < 1)
        return;
    later(betweenChecks, [this, attempts] {
        refreshEnvironment();
        if (!firstNamed(devices_, "BlackHole")) {
            waitForDriverInstall(attempts - 1);
            return;
        }
        setDriverRebootNeeded(true);
        publish(sinkMessage_, std::optional(scanning), &RouterStore::sinkMessageChanged);
        promptRestartIfNeeded();
    });
}

void RouterStore::promptRestartIfNeeded()
{
    if (!driverRebootNeeded_ || didPromptRestart_)
        return;
    didPromptRestart_ = true;
    const AlertRequest alert { "BlackHole 已安装，需要重启 Mac 才能生效", "现在重启？未保存的工作请先处理。",
        { "立即重启", "稍后" } };
    if (alerts().runModal(alert) == 0)
        restartMac();
}

void RouterStore::restartMac()
{
    // Whatever the machine answers (a refused prompt included) is ignored.
    MachineRestart::request();
}

void RouterStore::checkPendingDrivers()
{
    refreshEnvironment();
    if (!driverRebootNeeded_) {
        applyAll();
        return;
    }
    const auto* sink = firstNamed(devices_, "BlackHole 16ch");
    if (!sink) {
        publish(sinkMessage_, std::optional<std::string>("还没检测到 BlackHole 16ch，请重启 Mac 后再试"),
            &RouterStore::sinkMessageChanged);
        return;
    }
    // Devices on the 2-channel driver or on the default sink move; an explicit other sink stays.
    moveMixerSinks(sink->uid, [](const VirtualDeviceConfig& cfg, const std::string& sinkName) {
        return sinkName.find("BlackHole 2ch") != std::string::npos || cfg.sinkUID.empty();
    });
    persist();
    setDriverRebootNeeded(false);
    publish(
        sinkMessage_, std::optional<std::string>("已切到 BlackHole 16ch"), &RouterStore::sinkMessageChanged);
    applyAll();
}

void RouterStore::moveMixerSinks(
    std::string uid, const std::function<bool(const VirtualDeviceConfig&, const std::string&)>& moves)
{
    auto list = configs_;
    for (auto& cfg : list) {
        if (!usesMixer(cfg.id))
            continue;
        const auto* sink = listedDevice(sinkUID(cfg));
        if (moves(cfg, sink ? sink->name : std::string()))
            cfg.sinkUID = uid;
    }
    setConfigs(std::move(list));
}

void RouterStore::later(StoreClock::Seconds delay, std::function<void()> step)
{
    std::erase_if(delayedSteps_, [](const auto& entry) { return *entry.first; });
    auto ran = std::make_shared<bool>(false);
    // The timer belongs to the store: when the store goes first, the step never runs. A step is
    // marked only after it ran, so one that schedules the next is never dropped while it runs.
    auto timer = clock_->after(delay, [ran, step = std::move(step)] {
        step();
        *ran = true;
    });
    delayedSteps_.emplace_back(std::move(ran), std::move(timer));
}

void RouterStore::setLaunchAtLogin(bool on)
{
    publish(launchAtLoginMessage_, LaunchAtLogin::set(on), &RouterStore::launchAtLoginMessageChanged);
    publish(launchAtLogin_, LaunchAtLogin::isEnabled(), &RouterStore::launchAtLoginChanged);
}

void RouterStore::relaunchApp()
{
    auto& relauncher = appRelauncher();
    // A new instance that does not start is ignored; this one ends either way.
    relauncher.startNewInstance();
    relauncher.quit();
}
