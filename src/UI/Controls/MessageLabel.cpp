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
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MessageLabel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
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
        it = laid_.insert(width, MessageFit::paragraph(text_, font(), std::max(1, width), lines_));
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
    return metrics.height() + int(std::max<qsizetype>(0, lines - 1)) * metrics.lineSpacing();
}

int MessageLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return heightOf(linesFor(width - m.left() - m.right()).size()) + m.top() + m.bottom();
}

int MessageLabel::naturalWidth() const
{
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    for (const QString& line : text_.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line) + 1);
    return widest;
}

QSize MessageLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    const int width = std::min(naturalWidth() + m.left() + m.right(), maximumWidth());
    return QSize(width, heightForWidth(width));
}

QSize MessageLabel::minimumSizeHint() const
{
    // Room for a few words of a sentence a line; below that it would read as a column.
    const QMargins m = contentsMargins();
    const int width = std::min(naturalWidth(), fontMetrics().height() * 10) + m.left() + m.right();
    return QSize(width, heightForWidth(width));
}

void MessageLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(color_);
    const QFontMetrics metrics = fontMetrics();
    const QRect room = contentsRect();
    int baseline = room.top() + metrics.ascent();
    for (const QString& line : shownLines()) {
        p.drawText(QPoint(room.left(), baseline), line);
        baseline += metrics.lineSpacing();
    }
}

void MessageLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        laid_.clear();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
