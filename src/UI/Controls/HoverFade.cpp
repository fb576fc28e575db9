#include "UI/Controls/HoverFade.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>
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
    if (on == hovering_)
        return;
    hovering_ = on;
    // A popup grabs the pointer while it is open, and on X11 the hovered widget hears nothing of
    // where the pointer went meanwhile: while hovered, watch for popups closing.
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    animation_.stop();
    animation_.setStartValue(amount_);
    animation_.setEndValue(on ? 1.0 : 0.0);
    animation_.start();
}

bool HoverFade::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->windowType() == Qt::Popup)
        // Once the popup is gone and the platform's own enter and leave have been handled.
        QTimer::singleShot(0, this, &HoverFade::followPointer);
    return false;
}

void HoverFade::followPointer()
{
    if (!hovering_)
        return;
    QWidget* under = target_->isVisible() ? QApplication::widgetAt(QCursor::pos()) : nullptr;
    setHovering(under && (under == target_ || target_->isAncestorOf(under)));
}
