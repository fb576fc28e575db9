/*
 * A single-line label that asks for its full text width but draws at whatever width the layout
 * gives it, eliding in the chosen mode. A text change triggers layout again; a colour change only
 * repaints.
 */
#include "UI/ElidedLabel.h"

#include <QFontMetrics>
#include <QPainter>

ElidedLabel::ElidedLabel(const QFont& font, const QColor& color, Qt::TextElideMode mode, QWidget* parent)
    : QWidget(parent)
    , color_(color)
    , mode_(mode)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

// Elided against the current width each time it is called, so the result follows resizes.
QString ElidedLabel::shownText() const { return fontMetrics().elidedText(text_, mode_, width()); }

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return { fm.horizontalAdvance(text_) + 1, fm.height() };
}

// The minimum width is two ellipsis widths, so a squeezed label still shows something.
QSize ElidedLabel::minimumSizeHint() const { return { fontMetrics().horizontalAdvance(QStringLiteral("…")) * 2, fontMetrics().height() }; }

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(color_);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}
