/*
 * Draws a symbol and an optional text label as one borderless button. Its size is the symbol's
 * side plus the label's measured width, never smaller than a set frame. Setters return early when
 * nothing changes. A label or frame change also asks the layout to measure again, because
 * contentSize feeds both sizeHint and the centring done in paintEvent.
 */
#include "UI/Controls/SymbolButton.h"

#include "UI/Style/FocusRing.h"
#include "UI/Style/Symbols.h"

#include <QFontMetrics>
#include <QPainter>

SymbolButton::SymbolButton(const QString& symbol, double points, const QColor& color, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
    , side_(symbolSide(points))
    , color_(color)
{
    // Out of the window's Tab chain by default; a popover switches its buttons to Tab focus.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Example: a 12-point symbol gets a side of qRound(15.0) = 15 pixels.
int SymbolButton::symbolSide(double points) { return qRound(points * 1.25); }

void SymbolButton::setSymbol(const QString& name)
{
    if (name == symbol_)
        return;
    symbol_ = name;
    update();
}

void SymbolButton::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

void SymbolButton::setLabel(const QString& text, const QFont& font, int spacing)
{
    if (text == this->text() && font == labelFont_ && spacing == spacing_)
        return;
    labelFont_ = font;
    spacing_ = spacing;
    setText(text);
    updateGeometry();
    update();
}

void SymbolButton::setFrame(QSize size)
{
    frame_ = size;
    updateGeometry();
}

QSize SymbolButton::contentSize() const
{
    if (text().isEmpty())
        return { side_, side_ };
    const QFontMetrics fm(labelFont_);
    // Example: side 15, spacing 4, a text 40 wide and a font 16 high give a content size of 59 by
    // 16.
    return { side_ + spacing_ + fm.horizontalAdvance(text()), qMax(side_, fm.height()) };
}

QSize SymbolButton::sizeHint() const { return contentSize().expandedTo(frame_); }

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!isEnabled())
        p.setOpacity(0.35);
    else if (isDown())
        p.setOpacity(0.6);
    const QSize content = contentSize();
    // The symbol and label are centred together as one block, and the label starts just past the
    // symbol and the spacing.
    const double x = (width() - content.width()) / 2.0;
    Symbols::paint(p, symbol_, QRectF(x, (height() - side_) / 2.0, side_, side_), color_);
    if (!text().isEmpty()) {
        p.setFont(labelFont_);
        p.setPen(color_);
        p.drawText(QRectF(x + side_ + spacing_, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    // The label runs to the button's edges, where a ring would cross it.
    if (FocusRing::shown(this))
        FocusRing::paintUnderline(p, rect());
}
