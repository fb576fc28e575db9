/*
 * Lays out the per-source volume popover as a fixed-size column: a bold title, two wrapped
 * explanations, a driver install section working on the canvas's store, and a closing note.
 */
#include "UI/Canvas/GainInfoPopover.h"

#include "UI/Canvas/CanvasView.h"
#include "UI/Canvas/DriverInstallSection.h"
#include "UI/Controls/StyledLabel.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/Theme.h"

#include <QVBoxLayout>

GainInfoPopover::GainInfoPopover(CanvasView& canvas, QWidget* parent)
    : Popover(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(12);
    // The popover takes exactly its contents' size, so the 300-point wrap widths set its width.
    stack->setSizeConstraint(QLayout::SetFixedSize);

    stack->addWidget(new StyledLabel("每来源音量", Fonts::system(13, QFont::Bold), Theme::text(), this));

    auto* why = new StyledLabel("Tap 拿到的是系统混音后的音频，没有可以施加增益的位置。\n"
                                "要单独调每个来源，需要把音频先经过本 App 的混音器——那就需要一个独立的 loopback 设备当出口。",
        Fonts::system(11), Theme::textDim(), this);
    why->setWrapWidth(300);
    stack->addWidget(why);

    auto* once = new StyledLabel(
        "BlackHole（开源，GPLv3）安装一次即可，需要管理员授权：", Fonts::system(10.5), Theme::textDim(), this);
    once->setWrapWidth(300);
    stack->addWidget(once);

    // The section follows the store by itself, so the popover needs no refresh of its own.
    install_ = new DriverInstallSection(canvas.store(), this);
    stack->addWidget(install_);

    stack->addWidget(
        new StyledLabel("装好后会自动切换到混音模式，音量滑块随即可用。", Fonts::system(9.5), Theme::textDim(), this));
}
