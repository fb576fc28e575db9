/*
 * Draws a message as the lines MessageFit::paragraph gives for the contents width, caching the
 * lines per width and the natural width. Setters that change the layout clear these caches and
 * call updateGeometry, so height-for-width layouts ask again; a colour change only repaints. The
 * height is one font height plus one line spacing per further line.
 */
#include "UI/Controls/MessageLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

MessageLabel::MessageLabel(const QFont& font, const QColor& color, MessageFit::Lines lines, QWidget* parent)
    : QWidget(parent)
    , color_(color)
    , lines_(lines)
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets a layout give the label more height as it narrows and its message wraps onto more
    // lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MessageLabel::setMessage(const Message& message)
{
    if (message == message_)
        return;
    message_ = message;
    text_ = QString::fromStdString(message.text);
    laid_.clear();
    // -1 marks the natural width as unknown until naturalWidth() next computes it.
    natural_ = -1;
    updateGeometry();
    update();
}

void MessageLabel::setText(const QString& text)
{
    // toStdString gives UTF-8, the encoding MessageFit reads the text and its name offsets in.
    setMessage(Message(text.toStdString()));
}

void MessageLabel::setMaximumLines(int lines)
{
    if (lines == maxLines_)
        return;
    // The natural width does not depend on the line limit, so natural_ is kept.
    maxLines_ = lines;
    laid_.clear();
    updateGeometry();
    update();
}

void MessageLabel::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

const QStringList& MessageLabel::linesFor(int width) const
{
    auto it = laid_.find(width);
    if (it == laid_.end()) {
        // Layouts ask for many widths while they settle; a few are kept.
        if (laid_.size() > 16)
            laid_.clear();
        it = laid_.insert(
            width, MessageFit::paragraph(message_, font(), std::max(1, width), lines_, maxLines_));
    }
    return *it;
}

QStringList MessageLabel::shownLines() const
{
    return linesFor(contentsRect().width());
}

int MessageLabel::heightOf(qsizetype lines) const
{
    const QFontMetrics metrics = fontMetrics();
    // For three lines this is metrics.height() + 2 × lineSpacing(); no lines still gives one
    // line's height.
    return metrics.height() + int(std::max<qsizetype>(0, lines - 1)) * metrics.lineSpacing();
}

int MessageLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return heightOf(linesFor(width - m.left() - m.right()).size()) + m.top() + m.bottom();
}

int MessageLabel::naturalWidth() const
{
    if (natural_ < 0)
        natural_ = MessageFit::naturalWidth(message_, font());
    return natural_;
}

QSize MessageLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    // Capped by maximumWidth, so a long message asks for no more than the widget may take. The
    // height then follows from the lines at that width.
    const int width = std::min(naturalWidth() + m.left() + m.right(), maximumWidth());
    return QSize(width, heightForWidth(width));
}

QSize MessageLabel::minimumSizeHint() const
{
    // Room for a few words of a sentence a line; below that it would read as a column.
    const QMargins m = contentsMargins();
    // With a font 16 pixels high this is 160 pixels plus margins, or less when the whole message
    // is narrower.
    const int width = std::min(naturalWidth(), fontMetrics().height() * 10) + m.left() + m.right();
    return QSize(width, heightForWidth(width));
}

void MessageLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(color_);
    const QFontMetrics metrics = fontMetrics();
    const QRect room = contentsRect();
    // The first baseline sits one ascent below the contents top; each later line is one line
    // spacing lower.
    int baseline = room.top() + metrics.ascent();
    for (const QString& line : shownLines()) {
        p.drawText(QPoint(room.left(), baseline), line);
        baseline += metrics.lineSpacing();
    }
}

void MessageLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        // A new font changes every line break and the natural width, so both caches are dropped.
        laid_.clear();
        natural_ = -1;
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
