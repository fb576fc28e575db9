/*
 * Keeps both the given text and its one-line form. Size hints are measured from the one-line form,
 * and painting elides it to the contents rect in the chosen mode, so a layout can shrink the label
 * to its minimum width without it wrapping.
 */
#include "UI/Controls/ElidedLabel.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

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
    // Unchanged text skips both the relayout and the repaint.
    if (text == text_)
        return;
    text_ = text;
    line_ = oneLine(text);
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

QString ElidedLabel::oneLine(QString text)
{
    // Characters are replaced one for one, so the length stays the same. Tabs and newlines fall
    // under control characters.
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            c = u' ';
    return text;
}

QString ElidedLabel::oneLine(
    const QString& text, const QFontMetrics& metrics, int width, Qt::TextElideMode mode)
{
    return metrics.elidedText(oneLine(text), mode, width);
}

QString ElidedLabel::shownText() const
{
    // Elided again on every call, using the current contents width.
    return fontMetrics().elidedText(line_, mode_, contentsRect().width());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return QSize(fm.horizontalAdvance(line_) + 1, fm.height()).grownBy(contentsMargins());
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for an ellipsis after a character or two, and never more than the whole text needs.
    const QFontMetrics fm = fontMetrics();
    // Two ellipsis widths: if an ellipsis is 8 wide the minimum is 16, unless the whole text is
    // narrower.
    const int shortest = fm.horizontalAdvance(QStringLiteral("…")) * 2;
    return QSize(std::min(shortest, fm.horizontalAdvance(line_) + 1), fm.height()).grownBy(contentsMargins());
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(color_);
    p.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}
