#include "UI/Controls/MeterBar.h"

#include "UI/Controls/Theme.h"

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
    value_ = value;
    update();
}

void MeterBar::setDimmed(bool dimmed)
{
    if (dimmed == dimmed_)
        return;
    dimmed_ = dimmed;
    update();
}

void MeterBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(dimmed_ ? 0.35 : 1.0);
    p.setPen(Qt::NoPen);
    const QRectF track(0, 0, width(), 4);
    p.setBrush(Theme::white(0.08));
    p.drawRoundedRect(track, 2, 2);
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
