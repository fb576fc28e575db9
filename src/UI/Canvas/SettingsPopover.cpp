/*
 * Builds the device settings popover as a fixed-size column of sections parted by dividers: clock
 * device, recordings folder, launch at login, muting sources, per-source volume install, splitting
 * and the aggregate UID. Each control sends its change to the store for this canvas's device.
 * Refresh reads everything back from the store; it runs once at construction and again on each of
 * six store signals. The clock picker keeps a list of UIDs, index for index with its items, and
 * refreshClockEntries rebuilds both only when the devices or their shown names change.
 */
#include "UI/Canvas/SettingsPopover.h"

#include "Model/RouterStore.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Canvas/DriverInstallSection.h"
#include "UI/Controls/ControlButton.h"
#include "UI/Controls/DividerLine.h"
#include "UI/Controls/ElidedComboBox.h"
#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/StyledLabel.h"
#include "UI/Controls/SymbolButton.h"
#include "UI/Controls/ToggleSwitch.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/SystemColors.h"
#include "UI/Style/Theme.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QString qtext(const std::string& s) { return QString::fromStdString(s); }

QFont titleFont() { return Fonts::system(11, QFont::DemiBold); }
QFont hintFont() { return Fonts::system(9.5); }

// Adds an empty left-aligned column without margins to the given layout and returns it to hold the
// section's widgets.
QVBoxLayout* section(QVBoxLayout* into, int spacing)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->setAlignment(Qt::AlignLeft);
    into->addLayout(column);
    return column;
}

// A label, then its switch.
QHBoxLayout* switchRow(QWidget* label, ToggleSwitch* toggle)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(label);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return row;
}

// The path with the home folder written as "~".
QString abbreviated(const std::filesystem::path& path)
{
    // The home folder is replaced only as a whole path component: with home /Users/u, /Users/u/Rec
    // becomes ~/Rec while /Users/ux stays as it is. An empty home or / is never abbreviated.
    const QString text = qtext(path.string());
    const QString home = QDir::homePath();
    if (!home.isEmpty() && home != "/" && (text == home || text.startsWith(home + "/")))
        return "~" + text.mid(home.size());
    return text;
}

QPalette pickerPalette(QPalette p)
{
    // Sets dark colours for the picker's button, list and selection on a copy of the picker's own
    // palette.
    p.setColor(QPalette::Button, QColor::fromRgbF(0.24f, 0.25f, 0.27f));
    p.setColor(QPalette::ButtonText, Theme::text());
    p.setColor(QPalette::Window, QColor::fromRgbF(0.2f, 0.21f, 0.23f));
    p.setColor(QPalette::WindowText, Theme::text());
    p.setColor(QPalette::Base, QColor::fromRgbF(0.2f, 0.21f, 0.23f));
    p.setColor(QPalette::Text, Theme::text());
    p.setColor(QPalette::Highlight, Theme::accent().darker(150));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

}

SettingsPopover::SettingsPopover(CanvasView& canvas, QWidget* parent)
    : Popover(parent)
    , canvas_(canvas)
{
    auto& store = canvas_.store();
    // The ID is copied into the handlers while the store is captured by reference, so the store
    // must outlive the popover.
    const Uuid id = canvas_.configID();
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(14);
    stack->setSizeConstraint(QLayout::SetFixedSize);
    const auto divider = [&] { stack->addWidget(new DividerLine(Theme::white(0.1), this)); };

    // Clock device.
    auto* clock = section(stack, 4);
    clock->addWidget(new StyledLabel("时钟设备", titleFont(), Theme::text(), this));
    clockPicker_ = new ElidedComboBox(Qt::ElideMiddle, this);
    clockPicker_->setFixedWidth(220);
    clockPicker_->setFont(Fonts::system(12));
    clockPicker_->setPalette(pickerPalette(clockPicker_->palette()));
    connect(clockPicker_, &QComboBox::activated, this, [this, &store, id](int index) {
        // An activation with no item (-1) or past the end of the UID list does nothing; a valid
        // index picks the UID at the same position.
        if (index >= 0 && size_t(index) < clockUIDs_.size())
            store.setClock(id, clockUIDs_[size_t(index)]);
    });
    clock->addWidget(clockPicker_);
    clock->addWidget(new StyledLabel("建议选纯输出设备，避免把它的麦克风混进虚拟设备", hintFont(), Theme::textDim(), this));
    divider();

    // Recordings folder; reading it makes it.
    auto* folder = section(stack, 4);
    folder->addWidget(new StyledLabel("录音文件夹", titleFont(), Theme::text(), this));
    // The path is read once here and is not refreshed later.
    folderPath_ = new StyledLabel(abbreviated(store.recordingsFolder()),
        Fonts::system(9.5, QFont::Normal, Fonts::Design::monospaced), Theme::textDim(), this);
    folder->addWidget(folderPath_);
    openFolder_ = new ControlButton("在 Finder 中打开");
    connect(openFolder_, &ControlButton::clicked, this, [&store] { store.revealRecordings(); });
    folder->addWidget(openFolder_);
    divider();

    // Launch at login: the switch asks, the store tells what the system accepted.
    auto* launch = section(stack, 3);
    launchSwitch_ = new ToggleSwitch(this);
    connect(launchSwitch_, &ToggleSwitch::clicked, this, [this, &store] {
        // Asks for the opposite of what the switch shows, then refresh sets the switch to what the
        // store reports, which may differ.
        store.setLaunchAtLogin(!launchSwitch_->isOn());
        refresh();
    });
    launch->addLayout(switchRow(new StyledLabel("开机自动启动", Fonts::system(11), Theme::text(), this), launchSwitch_));
    launchNote_ = new StyledLabel({}, hintFont(), Theme::textDim(), this);
    launch->addWidget(launchNote_);
    divider();

    // Muting the sources' own output.
    auto* mute = section(stack, 0);
    auto* muteText = new QWidget(this);
    auto* muteLines = new QVBoxLayout(muteText);
    muteLines->setContentsMargins(0, 0, 0, 0);
    muteLines->setSpacing(2);
    muteLines->addWidget(new StyledLabel("静音原始来源", titleFont(), Theme::text(), muteText));
    muteLines->addWidget(new StyledLabel("源 App 自己不出声，只通过监听听到", hintFont(), Theme::textDim(), muteText));
    muteSwitch_ = new ToggleSwitch(this);
    connect(muteSwitch_, &ToggleSwitch::clicked, this, [this, &store, id] {
        // Same pattern: the store decides, and refresh shows its state.
        store.setMuteSources(id, !muteSwitch_->isOn());
        refresh();
    });
    mute->addLayout(switchRow(muteText, muteSwitch_));
    divider();

    // Per-source volume needs the loopback driver; offered only while it is missing.
    perSource_ = new QWidget(this);
    auto* perSource = new QVBoxLayout(perSource_);
    perSource->setContentsMargins(0, 0, 0, 0);
    perSource->setSpacing(14);
    auto* perSourceBody = section(perSource, 6);
    perSourceBody->addWidget(new StyledLabel("启用每来源音量", titleFont(), Theme::text(), perSource_));
    auto* needs = new StyledLabel("需要开源驱动 BlackHole（GPLv3），安装需要一次管理员授权", hintFont(), Theme::textDim(), perSource_);
    needs->setWrapWidth(230);
    perSourceBody->addWidget(needs);
    install_ = new DriverInstallSection(store, perSource_);
    perSourceBody->addWidget(install_);
    perSource->addWidget(new DividerLine(Theme::white(0.1), perSource_));
    stack->addWidget(perSource_);

    // Splitting; the device list changes under the popover, so it closes.
    auto* split = section(stack, 4);
    split_ = new SymbolButton("rectangle.split.2x1", 11, Theme::text(), this);
    split_->setLabel("按来源拆成独立设备", Fonts::system(11), 5);
    connect(split_, &SymbolButton::clicked, this, [this, &store, id] {
        // Closing comes before the split, so the popover is gone before the store changes the
        // device list.
        close();
        store.splitBySource(id);
    });
    split->addWidget(split_);
    auto* splitHint = new StyledLabel("每个来源一台虚拟设备，目标 App 里分别选用", hintFont(), Theme::textDim(), this);
    splitHint->setWrapWidth(230);
    split->addWidget(splitHint);
    divider();

    // The device other applications record from.
    auto* uid = section(stack, 3);
    uid->addWidget(new StyledLabel("聚合设备 UID", hintFont(), Theme::textDim(), this));
    uidLabel_ = new ElidedLabel(
        Fonts::system(9, QFont::Normal, Fonts::Design::monospaced), Theme::textDim(), Qt::ElideMiddle, this);
    uidLabel_->setFixedWidth(240);
    uid->addWidget(uidLabel_);

    // Each listed store change reruns the whole refresh.
    for (auto signal : { &RouterStore::configsChanged, &RouterStore::devicesChanged, &RouterStore::statusesChanged,
             &RouterStore::runtimesChanged, &RouterStore::launchAtLoginChanged,
             &RouterStore::launchAtLoginMessageChanged })
        connect(&store, signal, this, &SettingsPopover::refresh);
    refresh();
}

void SettingsPopover::refreshClockEntries()
{
    // Only output devices are offered, and their UIDs are collected in the same order as the item
    // texts.
    const auto devices = canvas_.store().outputDevices();
    std::vector<std::string> uids;
    QStringList names, notes;
    for (const auto& d : devices) {
        uids.push_back(d.uid);
        // A device with inputs would mix its microphone into the clocked device.
        notes << (d.inputChannels >= 1 ? QStringLiteral("（含输入，不推荐）") : QString());
        // A list takes a tab for the start of a shortcut column and grows with a long name.
        names << ElidedLabel::oneLine(qtext(d.name), clockPicker_->fontMetrics()) + notes.back();
    }
    QStringList shown;
    for (int i = 0; i < clockPicker_->count(); ++i)
        shown << clockPicker_->itemText(i);
    // Unchanged UIDs and texts leave the picker untouched, keeping its items and current index.
    if (uids == clockUIDs_ && names == shown)
        return;
    // Blocks the picker's signals while it is refilled, so clearing and adding items emits no
    // index-change signals.
    const QSignalBlocker quiet(clockPicker_);
    clockPicker_->clear();
    clockPicker_->addItems(names);
    // Each note is also stored with its item under the combo box's note role.
    for (int i = 0; i < notes.size(); ++i)
        clockPicker_->setItemData(i, notes[i], ElidedComboBox::noteRole);
    // Items and UIDs are replaced together, so index i of one stays paired with index i of the
    // other.
    clockUIDs_ = uids;
}

void SettingsPopover::refresh()
{
    auto& store = canvas_.store();
    const auto cfg = store.config(canvas_.configID());
    if (!cfg)
        return; // the device is gone; the canvas goes with it

    refreshClockEntries();
    // Looks up the configured clock in the freshly rebuilt UID list.
    const auto chosen = std::find(clockUIDs_.begin(), clockUIDs_.end(), cfg->clockDeviceUID);
    {
        // Following the default clock, or a device not offered: nothing is marked.
        const QSignalBlocker quiet(clockPicker_);
        clockPicker_->setCurrentIndex(
            cfg->clockDeviceUID.empty() || chosen == clockUIDs_.end() ? -1 : int(chosen - clockUIDs_.begin()));
    }

    launchSwitch_->setOn(store.launchAtLogin());
    // A store message about launching at login replaces the default note and makes it smaller and
    // orange. Without one, the default hint comes back in its usual font and colour.
    if (const auto& message = store.launchAtLoginMessage()) {
        launchNote_->setText(qtext(*message));
        launchNote_->setFont(Fonts::system(9));
        launchNote_->setColor(SystemColors::orange());
    } else {
        launchNote_->setText("登录时自动运行，虚拟设备随系统就绪");
        launchNote_->setFont(hintFont());
        launchNote_->setColor(Theme::textDim());
    }

    muteSwitch_->setOn(cfg->muteSources);
    // The install section is shown only while the store reports the driver missing.
    perSource_->setVisible(!store.blackHoleInstalled());
    // Splitting needs at least two source keys; with 0 or 1 the button is disabled.
    split_->setEnabled(cfg->allSourceKeys().size() >= 2);

    const auto uid = store.aggregateUID(canvas_.configID());
    // A device without an aggregate UID shows a dash.
    uidLabel_->setText(uid ? qtext(*uid) : QString("—"));
}
