/*
 * Animates a 0…1 amount toward 1 or 0 as hovering starts or ends, repainting the target on every
 * step. It is parented to the target.
 */
#include "UI/HoverFade.h"

#include <QWidget>

HoverFade::HoverFade(QWidget* target, double seconds)
    : QObject(target)
    , target_(target)
{
    animation_.setDuration(int(seconds * 1000));
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        amount_ = v.toDouble();
        target_->update();
    });
}

void HoverFade::setHovering(bool on)
{
    // A repeated state is ignored. A reversal starts from the current amount, so the fade turns
    // around without jumping.
    if (on == hovering_)
        return;
    hovering_ = on;
    animation_.stop();
    animation_.setStartValue(amount_);
    animation_.setEndValue(on ? 1.0 : 0.0);
    animation_.start();
}
