/*
 * A text-only button, sized to its text's advance and line height and drawn centred in its
 * rectangle.
 */
#include "UI/Controls/TextButton.h"

#include <QFontMetrics>
#include <QPainter>

TextButton::TextButton(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QAbstractButton(parent)
    , color_(color)
{
    setText(text);
    setFont(font);
    // Kept out of the window's Tab chain, like the other buttons, until a popover lets buttons
    // take the keyboard.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TextButton::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return { fm.horizontalAdvance(text()) + 2, fm.height() };
}

void TextButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (isDown())
        p.setOpacity(0.6);
    p.setPen(color_);
    p.drawText(rect(), Qt::AlignCenter, text());
}
