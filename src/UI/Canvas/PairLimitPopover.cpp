/*
 * Builds the pair-limit popover once and fills it from the store. Sync writes the sentence about
 * the sink's channels and pairs, and shows or hides the 16-channel offer. ShowSinkMessage mirrors
 * the store's sink message each time it changes. The constructor calls both once, and only the
 * sink message is connected to a store signal here, so sync has to be called again for a new
 * limit. The install button asks the store for the 16-channel driver.
 */
#include "UI/Canvas/PairLimitPopover.h"

#include "Audio/SinkInstaller.h"
#include "Model/RouterStore.h"
#include "UI/Controls/ControlButton.h"
#include "UI/Controls/MessageLabel.h"
#include "UI/Controls/StyledLabel.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/SystemColors.h"
#include "UI/Style/Theme.h"

#include <QVBoxLayout>

PairLimitPopover::PairLimitPopover(RouterStore& store, const Uuid& configID, QWidget* parent)
    : Popover(parent)
    , store_(store)
    , configID_(configID)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(10);
    stack->setSizeConstraint(QLayout::SetFixedSize);
    stack->addWidget(new StyledLabel(
        QStringLiteral("声道用完了"), Fonts::system(13, QFont::Bold), SystemColors::label(), this));

    // The sink's name is shortened to a line of the sentence and never broken over two.
    sentence_ = new MessageLabel(Fonts::system(11), Theme::textDim(), MessageFit::Lines::asNeeded, this);
    sentence_->setFixedWidth(280);
    stack->addWidget(sentence_);

    installHint_
        = new StyledLabel(QStringLiteral("安装 BlackHole 16ch 后可用到 8 对（16 声道），装完会自动切过去。"),
            Fonts::system(10.5), Theme::textDim(), this);
    installHint_->setWrapWidth(280);
    stack->addWidget(installHint_);
    auto* install = new ControlButton(QStringLiteral("安装 BlackHole 16ch"));
    install->setSymbol("arrow.down.circle");
    connect(install, &QAbstractButton::clicked, this, [this] { store_.installSink16ch(); });
    install_ = install;
    stack->addWidget(install_, 0, Qt::AlignLeft);

    message_ = new StyledLabel({}, Fonts::system(9.5), Theme::accent(), this);
    stack->addWidget(message_);
    connect(&store_, &RouterStore::sinkMessageChanged, this, &PairLimitPopover::showSinkMessage);

    stack->addWidget(new StyledLabel(
        QStringLiteral("也可以到设备设置里换一个多声道出口。"), Fonts::system(9.5), Theme::textDim(), this));

    showSinkMessage();
    sync();
}

QString PairLimitPopover::sinkName(const RouterStore& store, const VirtualDeviceConfig& cfg)
{
    // An empty sink UID means the device follows the store's default sink, so that UID is looked
    // up instead. A UID that no listed device has gives the generic name.
    const std::string uid = cfg.sinkUID.empty() ? store.defaultSinkUID() : cfg.sinkUID;
    for (const auto& d : store.devices())
        if (d.uid == uid)
            return QString::fromStdString(d.name);
    return QStringLiteral("当前出口");
}

void PairLimitPopover::sync()
{
    const auto cfg = store_.config(configID_);
    // With the device gone, the popover keeps whatever it last showed.
    if (!cfg)
        return;
    const auto limit = store_.pairLimit(configID_);
    const std::string sink = sinkName(store_, *cfg).toStdString();
    // The name is text of its own, never part of a pattern: whatever it holds stays as typed.
    Message sentence = Message("出口").addQuoted(sink);
    // Uncapped means the sink sets the limit. When the sink's channel count is unknown it is taken
    // as two per pair, so 3 pairs reads as 6 channels, at most 3 pairs.
    if (!limit.capped)
        sentence.add("只有 " + std::to_string(limit.sinkChannels.value_or(2 * limit.pairs)) + " 个声道，最多 "
            + std::to_string(limit.pairs) + " 对。");
    else if (limit.sinkChannels)
        sentence.add(
            "有 " + std::to_string(*limit.sinkChannels) + " 个声道，" + RouterStore::pairCapText + "。");
    else
        sentence.add(RouterStore::pairCapText + std::string("。"));
    sentence_->setMessage(sentence);

    // The larger driver lifts a limit the sink sets, never the mixer's own cap.
    const bool offer = SinkInstaller::canInstall16ch() && !limit.capped;
    installHint_->setVisible(offer);
    install_->setVisible(offer);
}

MessageLabel* PairLimitPopover::sentence() const
{
    return sentence_;
}

QWidget* PairLimitPopover::installButton() const
{
    // Visibility is judged relative to the popover, so the answer holds even before the popover
    // itself is shown.
    return install_->isVisibleTo(this) ? install_ : nullptr;
}

QLabel* PairLimitPopover::sinkMessage() const
{
    return message_;
}

void PairLimitPopover::showSinkMessage()
{
    const auto& text = store_.sinkMessage();
    message_->setText(text ? QString::fromStdString(*text) : QString());
    // With no message the label is hidden and takes no room.
    message_->setVisible(bool(text));
}
