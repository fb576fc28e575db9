/*
 * Paints a capsule track and a round knob that sits at the right end when on. The state changes
 * only through setOn, which repaints only on a real change.
 */
#include "UI/Controls/ToggleSwitch.h"

#include "UI/Style/FocusRing.h"
#include "UI/Style/Theme.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

void ToggleSwitch::setOn(bool on)
{
    if (on == on_)
        return;
    on_ = on;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = track.height() / 2;
    // Off, the track has a faint outline; on, it has the accent fill alone.
    p.setPen(on_ ? QPen(Qt::NoPen) : QPen(Theme::white(0.12), 1));
    QColor fill = on_ ? Theme::accent() : Theme::white(0.2);
    // A held press darkens either fill.
    if (isDown())
        fill = fill.darker(115);
    p.setBrush(fill);
    p.drawRoundedRect(track, radius, radius);
    // Example: at the 15-pixel hint height the track is 14 high, so the knob is 12 across with a
    // one-pixel inset.
    const double knob = track.height() - 2;
    const double x = on_ ? track.right() - 1 - knob : track.left() + 1;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0.93f, 0.93f, 0.94f));
    p.drawEllipse(QRectF(x, track.top() + 1, knob, knob));
    // The ring's radius is half the height, so it follows the capsule's rounded ends.
    if (FocusRing::shown(this))
        FocusRing::paint(p, rect(), height() / 2.0);
}
