#include "UI/Controls/ElidedComboBox.h"

#include "UI/Controls/ElidedLabel.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

ElidedComboBox::ElidedComboBox(Qt::TextElideMode mode, QWidget* parent)
    : QComboBox(parent)
    , mode_(mode)
{
}

QString ElidedComboBox::shownText() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return shown(option);
}

int ElidedComboBox::labelWidth() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return labelWidth(option);
}

int ElidedComboBox::labelWidth(const QStyleOptionComboBox& option) const
{
    // The style's edit field less its one-pixel insets and the icon, where it draws the label.
    int width
        = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width()
        - 2;
    if (!option.currentIcon.isNull())
        width -= option.iconSize.width() + 4;
    return std::max(0, width);
}

QString ElidedComboBox::shown(const QStyleOptionComboBox& option) const
{
    const QString text = ElidedLabel::oneLine(option.currentText);
    const QFontMetrics metrics = fontMetrics();
    const int width = labelWidth(option);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString note = itemData(currentIndex(), noteRole).toString();
    if (note.isEmpty() || !text.endsWith(note))
        return metrics.elidedText(text, mode_, width);
    // The name keeps the room, less an ellipsis for the note it cuts short.
    const QString name = metrics.elidedText(
        text.chopped(note.size()), mode_, width - metrics.horizontalAdvance(QStringLiteral("…")));
    return metrics.elidedText(name + note, Qt::ElideRight, width);
}

void ElidedComboBox::paintEvent(QPaintEvent*)
{
    // As QComboBox paints itself, with the label shortened to its room.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shown(option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
