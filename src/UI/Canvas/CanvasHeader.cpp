#include "UI/Canvas/CanvasHeader.h"

#include "Model/RouterStore.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Canvas/RecordingPopover.h"
#include "UI/Canvas/SettingsPopover.h"
#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/SymbolButton.h"
#include "UI/Controls/ToggleSwitch.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/SystemColors.h"
#include "UI/Style/Theme.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <cmath>

namespace {

QFont nameFont() { return Fonts::system(17, QFont::Bold); }

QString qs(const std::string& s) { return QString::fromStdString(s); }

}

CanvasHeader::CanvasHeader(CanvasView& canvas, QWidget* parent)
    : QWidget(parent)
    , canvas_(canvas)
{
    auto& store = canvas_.store();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(28, 12, 28, 12);
    row->setSpacing(10);

    // At its natural width while the row has room; a name longer than the row ends in an
    // ellipsis rather than pushing the buttons out of the window.
    nameLabel_ = new ElidedLabel(nameFont(), Theme::text(), Qt::ElideRight, this);
    nameLabel_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    row->addWidget(nameLabel_);

    renameButton_ = new SymbolButton("square.and.pencil", 11, Theme::white(0.38), this);
    renameButton_->setFrame({ 20, 20 });
    renameButton_->setToolTip("重命名设备");
    connect(renameButton_, &SymbolButton::clicked, this, &CanvasHeader::beginRename);
    row->addWidget(renameButton_);

    nameField_ = new QLineEdit(this);
    nameField_->setFrame(false);
    nameField_->setFont(nameFont());
    nameField_->setPlaceholderText("设备名称");
    nameField_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    nameField_->setMinimumWidth(120);
    nameField_->setMaximumWidth(320);
    nameField_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QPalette fieldPalette = nameField_->palette();
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    fieldPalette.setColor(QPalette::Text, Theme::text());
    fieldPalette.setColor(QPalette::PlaceholderText, Theme::white(0.3));
    fieldPalette.setColor(QPalette::Highlight, Theme::accent().darker(160));
    fieldPalette.setColor(QPalette::HighlightedText, Theme::text());
    nameField_->setPalette(fieldPalette);
    nameField_->hide();
    nameField_->installEventFilter(this);
    // The row keeps its height when the field takes the name's place.
    nameLabel_->setMinimumHeight(nameField_->sizeHint().height());
    connect(nameField_, &QLineEdit::returnPressed, this, &CanvasHeader::finishRename);
    row->addWidget(nameField_, 1);

    row->addStretch(1);

    recordButton_ = new SymbolButton("record.circle", 13, Theme::textDim(), this);
    connect(recordButton_, &SymbolButton::clicked, this, [this] { canvas_.store().toggleRecording(canvas_.configID()); });
    row->addWidget(recordButton_);

    settingsButton_ = new SymbolButton("slider.horizontal.3", 12, Theme::textDim(), this);
    settingsButton_->setToolTip("设备设置");
    connect(settingsButton_, &SymbolButton::clicked, this, [this] { setShowSettings(!showSettings()); });
    row->addWidget(settingsButton_);

    enableSwitch_ = new ToggleSwitch(this);
    enableSwitch_->setToolTip("启用 / 停用设备");
    // The store flips the flag; the switch follows its publication.
    connect(enableSwitch_, &ToggleSwitch::clicked, this, [this] { canvas_.store().toggleEnabled(canvas_.configID()); });
    row->addWidget(enableSwitch_);

    connect(&store, &RouterStore::configsChanged, this, &CanvasHeader::configChanged);
    connect(&store, &RouterStore::recordingChanged, this, &CanvasHeader::recordingChanged);
    connect(&store, &RouterStore::recordingStartedAtChanged, this, &CanvasHeader::recordingChanged);
    connect(&store, &RouterStore::recordingMessageChanged, this, &CanvasHeader::messageChanged);

    if (const auto cfg = store.config(canvas_.configID()))
        nameField_->setText(qs(cfg->name));
    configChanged();
    recordingChanged();
}

CanvasHeader::~CanvasHeader()
{
    // Going away is not the user dismissing the popover: the message stays.
    if (recordingPopover_)
        disconnect(recordingPopover_, nullptr, this, nullptr);
    if (settings_)
        disconnect(settings_, nullptr, this, nullptr);
}

void CanvasHeader::configChanged()
{
    const auto cfg = canvas_.store().config(canvas_.configID());
    if (!cfg)
        return; // the canvas is about to give way to the empty state
    const QString name = qs(cfg->name);
    if (name != shownName_) {
        shownName_ = name;
        nameLabel_->setText(name);
        // A name arriving while the user types in the field leaves the text alone.
        if (!nameFocused())
            nameField_->setText(name);
    }
    enableSwitch_->setOn(cfg->enabled);
}

RecordingPopover* CanvasHeader::recordingPopover() const { return recordingPopover_; }
SettingsPopover* CanvasHeader::settingsPopover() const { return settings_; }

QString CanvasHeader::nameDraft() const { return nameField_->text(); }

bool CanvasHeader::nameFocused() const { return nameField_->hasFocus(); }

void CanvasHeader::commitName()
{
    const auto cfg = canvas_.store().config(canvas_.configID());
    if (!cfg)
        return;
    const std::string draft = nameField_->text().toStdString();
    if (draft.empty() || draft == cfg->name)
        return;
    canvas_.store().rename(canvas_.configID(), draft);
}

void CanvasHeader::finishRename()
{
    if (!renaming_)
        return;
    commitName();
    endRename();
}

void CanvasHeader::beginRename()
{
    if (const auto cfg = canvas_.store().config(canvas_.configID()))
        nameField_->setText(qs(cfg->name));
    renaming_ = true;
    nameLabel_->hide();
    renameButton_->hide();
    nameField_->show();
    nameField_->setFocus(Qt::OtherFocusReason);
}

void CanvasHeader::endRename()
{
    if (!renaming_)
        return;
    renaming_ = false;
    nameField_->hide();
    nameLabel_->show();
    renameButton_->show();
}

bool CanvasHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == nameField_ && event->type() == QEvent::KeyPress && renaming_
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape gives the edit up: the name stays, and nothing typed is kept for later.
        nameField_->setText(shownName_);
        endRename();
        return true;
    }
    if (watched == nameField_ && event->type() == QEvent::FocusOut && renaming_) {
        // A menu or popup opening over the field, or another window becoming active, leaves the
        // field focused as far as the user is concerned.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            finishRename();
    }
    if (watched == window() && event->type() == QEvent::WindowStateChange && !window()->isMinimized())
        openWaitingMessage();
    return QWidget::eventFilter(watched, event);
}

QString CanvasHeader::elapsed(Date since, Date now)
{
    // A clock set back before the start reads as no time at all.
    const auto seconds = std::max<long long>(0, static_cast<long long>((now - since).count()));
    return QString::asprintf("%02lld:%02lld", seconds / 60, seconds % 60);
}

void CanvasHeader::recordingChanged()
{
    const auto& store = canvas_.store();
    const bool recording = store.recording();
    recordButton_->setSymbol(recording ? "stop.circle.fill" : "record.circle");
    recordButton_->setColor(recording ? SystemColors::red() : Theme::textDim());
    recordButton_->setToolTip(recording ? "停止录音" : "录制虚拟设备输出为 WAV");
    const auto& startedAt = store.recordingStartedAt();
    const QString time = recording && startedAt ? elapsed(*startedAt, store.clock().date()) : QString();
    recordButton_->setLabel(time, Fonts::system(10, QFont::Normal, Fonts::Design::monospaced), 5);
    if (bool(tick_ || alignTick_) != (recording && startedAt.has_value()))
        restartTicks();
}

void CanvasHeader::restartTicks()
{
    alignTick_.reset();
    tick_.reset();
    const auto& store = canvas_.store();
    if (!store.recording() || !store.recordingStartedAt())
        return;
    // In silence nothing else is published, so the time needs ticks of its own, on the whole
    // seconds of the recording.
    const double running = (store.clock().date() - *store.recordingStartedAt()).count();
    const double toNext = running < 0 ? 1.0 : 1.0 - (running - std::floor(running));
    alignTick_ = store.clock().after(StoreClock::Seconds(toNext), [this] {
        recordingChanged();
        tick_ = canvas_.store().clock().repeat(StoreClock::Seconds(1.0), [this] { recordingChanged(); });
    });
}

void CanvasHeader::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    openWaitingMessage();
}

void CanvasHeader::openWaitingMessage()
{
    // A message waiting from before this canvas existed, or from while its window was hidden or
    // minimised, shows once the button is on screen.
    if (!recordingPopover_ && canvas_.store().recordingMessage())
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !recordingPopover_)
                messageChanged();
        });
}

void CanvasHeader::messageChanged()
{
    const auto& message = canvas_.store().recordingMessage();
    if (!message) {
        if (recordingPopover_)
            recordingPopover_->close();
        return;
    }
    if (!recordingPopover_) {
        // A popup over a hidden or minimised window would take the input with nothing behind it;
        // the message waits for the header to be shown again.
        if (!isVisible() || window()->isMinimized()) {
            window()->installEventFilter(this);
            return;
        }
        recordingPopover_ = new RecordingPopover(canvas_.store(), this);
        recordingPopover_->setAttribute(Qt::WA_DeleteOnClose);
        // Dismissing the popover clears the message, so the next one opens it again.
        connect(recordingPopover_, &Popover::closed, this, [this] {
            recordingPopover_ = nullptr;
            canvas_.store().setRecordingMessage(std::nullopt);
        });
        // Every recording opens the popover, so the press that closes it on the record button
        // also stops the recording: one press, whether or not the platform hands it on. Clicked
        // once the popup has gone, as the stop may open the next one.
        connect(recordingPopover_, &Popover::anchorPressed, recordButton_, &SymbolButton::click,
            Qt::QueuedConnection);
    }
    recordingPopover_->setMessage(*message);
    if (!recordingPopover_->isVisible())
        recordingPopover_->showAt(recordButton_, Popover::Edge::below);
}

void CanvasHeader::setShowSettings(bool show)
{
    if (show == showSettings())
        return;
    if (!show) {
        settings_->close();
        return;
    }
    settings_ = new SettingsPopover(canvas_, this);
    settings_->setAttribute(Qt::WA_DeleteOnClose);
    connect(settings_, &Popover::closed, this, [this] { settings_ = nullptr; });
    settings_->showAt(settingsButton_, Popover::Edge::below);
}
