/*
 * Tells the user that the chosen output's channels are used up. It shows a title, a sentence with
 * the output's name and its pair limit, an install offer when one applies, a live status line and
 * a closing hint. The status line follows the store's sink message and is hidden when there is
 * none. Each change to it resizes the popover.
 */
#include "UI/PairLimitPopover.h"

#include "Audio/SinkInstaller.h"
#include "Model/RouterStore.h"
#include "UI/ControlButton.h"
#include "UI/Fonts.h"
#include "UI/StyledLabel.h"
#include "UI/SystemColors.h"
#include "UI/Theme.h"

#include <QVBoxLayout>

PairLimitPopover::PairLimitPopover(RouterStore& store, const VirtualDeviceConfig& cfg, int limit, QWidget* parent)
    : Popover(parent)
    , store_(store)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(10);
    stack->addWidget(new StyledLabel(QStringLiteral("声道用完了"), Fonts::system(13, QFont::Bold), SystemColors::label(), this));

    // Example: a limit of 3 reads as 6 channels and at most 3 pairs.
    auto* sentence = new StyledLabel(QStringLiteral("出口「%1」只有 %2 个声道，最多 %3 对。")
                                         .arg(sinkName(store, cfg))
                                         .arg(2 * limit)
                                         .arg(limit),
        Fonts::system(11), Theme::textDim(), this);
    sentence->setWrapWidth(280);
    sentence_ = sentence;
    stack->addWidget(sentence_);

    // Offered only when the installer can install, the limit is 7 pairs or fewer, and the output
    // is not already known to have 16 or more channels.
    if (offersInstall(store, cfg, limit)) {
        auto* hint = new StyledLabel(QStringLiteral("安装 BlackHole 16ch 后可用到 8 对（16 声道），装完会自动切过去。"),
            Fonts::system(10.5), Theme::textDim(), this);
        hint->setWrapWidth(280);
        stack->addWidget(hint);
        auto* install = new ControlButton(QStringLiteral("安装 BlackHole 16ch"));
        install->setSymbol("arrow.down.circle");
        // The store does the installing; this popover only starts it.
        connect(install, &QAbstractButton::clicked, this, [this] { store_.installSink16ch(); });
        install_ = install;
        stack->addWidget(install_, 0, Qt::AlignLeft);
    }

    message_ = new StyledLabel({}, Fonts::system(9.5), Theme::accent(), this);
    stack->addWidget(message_);
    // Filled once now, and again on each sinkMessageChanged from the store.
    showSinkMessage();
    connect(&store_, &RouterStore::sinkMessageChanged, this, &PairLimitPopover::showSinkMessage);

    stack->addWidget(
        new StyledLabel(QStringLiteral("也可以到设备设置里换一个多声道出口。"), Fonts::system(9.5), Theme::textDim(), this));
}

namespace {
const AudioDeviceInfo* sinkOf(const RouterStore& store, const VirtualDeviceConfig& cfg)
{
    // An empty sinkUID means the store's default output. A uid missing from the device list gives
    // null.
    const std::string uid = cfg.sinkUID.empty() ? store.defaultSinkUID() : cfg.sinkUID;
    for (const auto& d : store.devices())
        if (d.uid == uid)
            return &d;
    return nullptr;
}
}

QString PairLimitPopover::sinkName(const RouterStore& store, const VirtualDeviceConfig& cfg)
{
    const AudioDeviceInfo* sink = sinkOf(store, cfg);
    // An output that cannot be found is named by a generic phrase.
    return sink ? QString::fromStdString(sink->name) : QStringLiteral("当前出口");
}

bool PairLimitPopover::offersInstall(const RouterStore& store, const VirtualDeviceConfig& cfg, int limit)
{
    const AudioDeviceInfo* sink = sinkOf(store, cfg);
    return SinkInstaller::canInstall16ch() && limit <= 7 && !(sink && sink->inputChannels >= 16);
}

void PairLimitPopover::showSinkMessage()
{
    const auto& text = store_.sinkMessage();
    message_->setText(text ? QString::fromStdString(*text) : QString());
    message_->setVisible(bool(text));
    // adjustSize lets the popover grow or shrink with the message, and Popover's resize handling
    // then places it again beside its anchor.
    adjustSize();
}
