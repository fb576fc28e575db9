/*
 * A horizontal 0…1 slider, painted as a track, an accent fill up to the knob, and a shadowed knob.
 * Values from the owner come in through setValue with no callback. Presses and drags go through
 * userSet, which stores the value, repaints and reports it. The track spans the width less one
 * knob diameter, so the knob stays inside the widget at both ends.
 */
#include "UI/Controls/VolumeSlider.h"

#include "UI/Style/Theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// The knob's diameter; the track runs between the knob's centres at both ends.
constexpr double knob = 10;

// NaN becomes 0, so a bad value never reaches the paint maths or the callback.
double clamped(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }
}

VolumeSlider::VolumeSlider(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

void VolumeSlider::setValue(double value)
{
    const double v = clamped(value);
    if (v == value_)
        return;
    value_ = v;
    update();
}

double VolumeSlider::valueAt(double x) const
{
    const double span = width() - knob;
    // Example: a width of 110 gives a span of 100, so x = 55 maps to (55 − 5) / 100 = 0.5. A
    // widget no wider than the knob always gives 0.
    return span <= 0 ? 0 : clamped((x - knob / 2) / span);
}

void VolumeSlider::userSet(double value)
{
    const double v = clamped(value);
    if (v != value_) {
        value_ = v;
        update();
    }
    // Reported even when the value did not change, such as each move past a clamped end.
    if (onChange_)
        onChange_(v);
}

void VolumeSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double cy = height() / 2.0;
    const double left = knob / 2;
    const double span = std::max(0.0, width() - knob);
    const double x = left + value_ * span;
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::white(0.16));
    p.drawRoundedRect(QRectF(left, cy - 1.5, span, 3), 1.5, 1.5);
    p.setBrush(Theme::accent());
    p.drawRoundedRect(QRectF(left, cy - 1.5, x - left, 3), 1.5, 1.5);
    p.setBrush(Theme::black(0.25));
    p.drawEllipse(QPointF(x, cy + 0.5), knob / 2 + 0.5, knob / 2 + 0.5);
    p.setBrush(dragging_ ? QColor(225, 225, 225) : QColor(245, 245, 245));
    p.drawEllipse(QPointF(x, cy), knob / 2, knob / 2);
}

void VolumeSlider::mousePressEvent(QMouseEvent* e)
{
    // Other buttons are ignored, so a parent can handle them.
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    dragging_ = true;
    userSet(valueAt(e->position().x()));
}

void VolumeSlider::mouseMoveEvent(QMouseEvent* e)
{
    if (dragging_)
        userSet(valueAt(e->position().x()));
}

void VolumeSlider::mouseReleaseEvent(QMouseEvent* e)
{
    // Releasing another button leaves a left-button drag going.
    if (!dragging_ || e->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    update();
}
