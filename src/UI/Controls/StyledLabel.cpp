#include "UI/Controls/StyledLabel.h"

StyledLabel::StyledLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QLabel(parent)
{
    // Names and messages are shown as they are, never read as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    setColor(color);
}

void StyledLabel::setColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

void StyledLabel::setWrapWidth(int width)
{
    setWordWrap(true);
    setFixedWidth(width);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
}
