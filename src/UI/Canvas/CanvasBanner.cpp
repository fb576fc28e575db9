#include "UI/Canvas/CanvasBanner.h"

#include "Audio/MicPermission.h"
#include "Audio/ScreenCapturePermission.h"
#include "Model/RouterStore.h"
#include "Platform/ErrorText.h"
#include "Platform/Workspace.h"
#include "UI/Canvas/BannerStrip.h"
#include "UI/Canvas/CanvasView.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {

// Files left alone because they could not be read (error: the errno), or because they were read,
// are in no stored format, and no copy of them could be kept (error 0).
Message unreadableSentence(const std::vector<std::string>& names, int error)
{
    Message sentence;
    for (size_t i = 0; i < names.size(); ++i)
        sentence.add(i ? "、" : "").addName(names[i]);
    if (error == 0)
        return sentence.add(" 读不出来，也没能在旁边另存一份；为免覆盖原文件，这次运行中的修改都不会保存。");
    return sentence.add(" 读不出来（" + ErrorText::cause(error) + "）；这次运行中不会写入，修改都不会保存。");
}

// A file copied aside before it was written over: what it held, then what the program did after.
// In no stored format, it started anew; holding what another program wrote, it wrote its changes.
Message copiedSentence(const std::filesystem::path& file, const std::filesystem::path& copy,
    std::string_view held, std::string_view after)
{
    return Message()
        .addName(file.filename().string())
        .add(" ")
        .add(held)
        .add("，已另存为 ")
        .addName(copy.filename().string())
        .add("；")
        .add(after);
}

// A write that failed, or that was held back because what another program wrote could not be kept
// or may still be being written.
Message failedSentence(const RouterStore& store, const std::filesystem::path& file, int error)
{
    Message sentence = Message().addName(file.filename().string());
    if (store.awaitsOutsideWriter(file))
        return sentence.add(
            " 里有程序外写入的内容，可能还在写入；等它写完并另存一份之后，再写入这次的修改。");
    if (store.unkeptOutsideWrites().contains(file))
        return sentence.add(" 里有程序外写入的内容，没能另存一份（" + ErrorText::cause(error)
            + "）；为免覆盖，能另存之前，修改都不会保存。");
    return sentence.add(" 写不进去（" + ErrorText::cause(error) + "）；能写入之前，修改都不会保存。");
}

}

CanvasBanner::CanvasBanner(CanvasView& canvas, QWidget* parent)
    : QWidget(parent)
    , canvas_(canvas)
{
    auto& store = canvas_.store();
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // The permission strip's look; the unsaved-files strip adds a divider.
    BannerStrip::Look permission;
    permission.symbol = "exclamationmark.triangle.fill";
    permission.padding = QMargins(10, 10, 10, 10);
    permission.textSpacing = 3;
    permission.tint = 0.12;
    BannerStrip::Look unsaved = permission;
    unsaved.divider = true;
    unsaved_ = new BannerStrip(unsaved, unsavedTitle, {}, this);
    unsaved_->setActions({
        { "显示文件",
            [&store] {
                if (!store.unsavedFiles().empty())
                    workspace().revealFile(store.unsavedFiles().begin()->first);
                else if (!store.setAsideFiles().empty())
                    workspace().revealFile(store.setAsideFiles().begin()->second);
                else if (!store.keptOutsideWrites().empty())
                    workspace().revealFile(store.keptOutsideWrites().begin()->second);
                else if (!store.failedWrites().empty())
                    workspace().revealFile(store.failedWrites().begin()->first);
            } },
        // Told once; the unreadable files stay protected for the rest of the run, and the failed
        // writes are still tried again. A file failing anew brings the strip back.
        { "知道了", [&store] { store.acknowledgeUnsavedFiles(); } },
    });
    stack->addWidget(unsaved_);

    BannerStrip::Look restart;
    restart.symbol = "arrow.clockwise.circle.fill";
    restart.symbolPoints = 12;
    restart.alignTop = false;
    restart.padding = QMargins(10, 10, 10, 10);
    restart.textSpacing = 2;
    restart.titlePoints = 11.5;
    restart.detailPoints = 10;
    restart.tint = 0.12;
    restart.divider = true;
    restart_ = new BannerStrip(restart, "BlackHole 16ch 已安装，需要重启 Mac 才能加载",
        "重启后打开Tavrine，会自动切到 16 声道出口。", this);
    restart_->setActions({
        { "重新检测", [&store] { store.checkPendingDrivers(); } },
        // Hides the strip for good, without any check; an installation sets the flag again.
        { "知道了", [&store] { store.setDriverRebootNeeded(false); } },
    });
    stack->addWidget(restart_);

    BannerStrip::Look driver;
    driver.symbol = "speaker.slash.fill";
    driver.padding = QMargins(14, 9, 14, 9);
    driver.textSpacing = 4;
    driver.tint = 0.10;
    driver.divider = true;
    driver_ = new BannerStrip(
        driver, "未检测到 BlackHole 虚拟声卡", "没有它就无法把音频送给其他 App。装好后回来即可使用。", this);
    driver_->setActions(
        { { "安装", [&store] { store.installSinkViaTerminal(); }, ControlButton::Style::prominent } });
    stack->addWidget(driver_);

    permission_ = new BannerStrip(permission, "缺少录音权限，虚拟设备会是静音的", {}, this);
    stack->addWidget(permission_);

    for (auto signal : { &RouterStore::driverRebootNeededChanged, &RouterStore::devicesChanged,
             &RouterStore::micDeniedChanged, &RouterStore::screenCaptureDeniedChanged,
             &RouterStore::permissionNeedsRestartChanged, &RouterStore::unsavedFilesChanged,
             &RouterStore::setAsideFilesChanged, &RouterStore::keptOutsideWritesChanged,
             &RouterStore::failedWritesChanged })
        connect(&store, signal, this, &CanvasBanner::refresh);
    refresh();
}

void CanvasBanner::refresh()
{
    auto& store = canvas_.store();
    // One sentence per cause, naming its files.
    std::vector<std::pair<int, std::vector<std::string>>> unsaved;
    for (const auto& [file, error] : store.unsavedFiles()) {
        auto group = std::ranges::find(unsaved, error, &std::pair<int, std::vector<std::string>>::first);
        if (group == unsaved.end())
            group = unsaved.insert(unsaved.end(), { error, {} });
        group->second.push_back(file.filename().string());
    }
    std::vector<Message> sentences;
    for (const auto& [error, names] : unsaved)
        sentences.push_back(unreadableSentence(names, error));
    for (const auto& [file, copy] : store.setAsideFiles())
        sentences.push_back(copiedSentence(file, copy, "读不出来", "这次从头开始。"));
    for (const auto& [file, copy] : store.keptOutsideWrites())
        sentences.push_back(copiedSentence(file, copy, "里有程序外写入的内容", "随后写入了这次的修改。"));
    const bool failing = !store.failedWritesDismissed() && !store.failedWrites().empty();
    if (failing)
        for (const auto& [file, error] : store.failedWrites())
            sentences.push_back(failedSentence(store, file, error));
    Message detail;
    for (const Message& sentence : sentences)
        detail.add(detail.text.empty() ? "" : "\n").add(sentence);
    // Files set aside alone lose nothing from now on: the title speaks of what was kept. Changes
    // that only wait for another program's write are saved once it ends.
    const bool waitingOnly = std::ranges::all_of(store.failedWrites(),
        [&store](const auto& failed) { return store.awaitsOutsideWriter(failed.first); });
    if (unsaved.empty() && failing && waitingOnly)
        unsaved_->setTitle(waitingTitle);
    else if (!unsaved.empty() || failing)
        unsaved_->setTitle(unsavedTitle);
    else
        unsaved_->setTitle(store.setAsideFiles().empty() ? keptTitle : setAsideTitle);
    unsaved_->setVisible(!sentences.empty());
    unsaved_->setDetail(detail);
    restart_->setVisible(store.driverRebootNeeded());
    driver_->setVisible(store.needsSinkInstall());

    const bool screen = store.screenCaptureDenied();
    const bool mic = store.micDenied();
    const bool relaunch = store.permissionNeedsRestart();
    permission_->setVisible(mic || screen);
    // The button and the settings pane it names stay whole on a line, as names do.
    if (relaunch)
        permission_->setDetail(
            Message("系统里已经授权，但 macOS 需要重启 App 才生效。点").addQuoted("重启 App").add("即可。"));
    else if (screen)
        permission_->setDetail(Message("在")
                                   .addQuoted("隐私与安全性 › 屏幕与系统音频录制")
                                   .add("里勾选 Tavrine，然后重启 App。"));
    else
        permission_->setDetail(Message("在").addQuoted("隐私与安全性 › 麦克风").add("里打开 Tavrine。"));
    // Screen capture first; the microphone's turn comes once it is settled.
    if (screen || relaunch)
        permission_->setActions({
            { "请求授权", [&store] { store.requestScreenCapture(); } },
            { "打开设置", [] { ScreenCapturePermission::openSettings(); } },
            { "重启 App", [&store] { store.relaunchApp(); } },
        });
    else if (mic)
        permission_->setActions({
            { "请求麦克风", [&store] { store.requestMic(); } },
            { "打开设置", [] { MicPermission::openSettings(); } },
        });
    else
        permission_->setActions({});
}
