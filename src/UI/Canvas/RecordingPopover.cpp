/*
 * Shows one recording message, wrapped up to a set width, above two buttons that both ask the
 * store to reveal the recordings. SetMessage replaces the text, and message returns what the label
 * holds.
 */
#include "UI/Canvas/RecordingPopover.h"

#include "Model/RouterStore.h"
#include "UI/Controls/ControlButton.h"
#include "UI/Controls/MessageLabel.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/Theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

RecordingPopover::RecordingPopover(RouterStore& store, QWidget* parent)
    : Popover(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(8);
    stack->setSizeConstraint(QLayout::SetFixedSize);
    message_ = new MessageLabel(Fonts::system(10), Theme::text(), MessageFit::Lines::asNeeded, this);
    // This caps only the label's width; with the fixed-size layout, the popover grows at most to
    // fit it.
    message_->setMaximumWidth(messageWidth);
    stack->addWidget(message_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    reveal_ = new ControlButton("在 Finder 中显示");
    folder_ = new ControlButton("打开录音文件夹");
    // Both show the last file when it still exists and the folder otherwise.
    for (auto* button : { reveal_, folder_ }) {
        // The store is captured by reference in both handlers, so it has to outlive the popover.
        connect(button, &ControlButton::clicked, this, [&store] { store.revealRecordings(); });
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    stack->addLayout(buttons);
}

void RecordingPopover::setMessage(const Message& message) { message_->setMessage(message); }

QString RecordingPopover::message() const { return message_->text(); }
