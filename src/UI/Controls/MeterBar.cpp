#include "UI/Controls/MeterBar.h"

#include "UI/Style/Theme.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

MeterBar::MeterBar(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

double MeterBar::fillFraction(float value)
{
    const double f = double(value) * 2.2;
    if (!(f > 0)) // negative or NaN
        return 0;
    return std::min(f, 1.0);
}

void MeterBar::setValue(float value)
{
    if (value == value_ || (std::isnan(value) && std::isnan(value_)))
        return;
    // A level beyond full or below zero draws as the one before it.
    const bool redraw = fillFraction(value) != fillFraction(value_);
    value_ = value;
    if (redraw)
        update();
}

void MeterBar::setDimmed(bool dimmed)
{
    if (dimmed == dimmed_)
        return;
    dimmed_ = dimmed;
    update();
}

void MeterBar::paintTrack(QPainter& p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(dimmed_ ? 0.35 : 1.0);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::white(0.08));
    p.drawRoundedRect(QRectF(0, 0, width(), 4), 2, 2);
}

void MeterBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The empty track is drawn once per size and look into an image and laid down as it is: the
    // same pixels, since blending the image over the card does what drawing straight onto it
    // would. At a fractional pixel ratio the bar may sit between pixels, so it is drawn each time.
    const qreal ratio = devicePixelRatioF();
    if (ratio != std::floor(ratio)) {
        paintTrack(p);
    } else {
        const QSize pixels = (QSizeF(width(), 4) * ratio).toSize();
        if (track_.size() != pixels || track_.devicePixelRatio() != ratio || trackDimmed_ != dimmed_) {
            track_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            track_.setDevicePixelRatio(ratio);
            track_.fill(Qt::transparent);
            trackDimmed_ = dimmed_;
            QPainter image(&track_);
            paintTrack(image);
        }
        p.drawImage(QPointF(0, 0), track_);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(dimmed_ ? 0.35 : 1.0);
    p.setPen(Qt::NoPen);
    const double w = fillFraction(value_) * width();
    if (w <= 0)
        return;
    const QRectF fill(0, 0, w, 4);
    // The gradient spans the fill itself, so a short fill shows the whole range compressed.
    QLinearGradient gradient(fill.topLeft(), fill.topRight());
    gradient.setColorAt(0, Theme::accent());
    gradient.setColorAt(1, QColor::fromRgbF(0.55f, 0.95f, 0.72f));
    p.setBrush(gradient);
    p.drawRoundedRect(fill, std::min(2.0, w / 2), 2);
}
