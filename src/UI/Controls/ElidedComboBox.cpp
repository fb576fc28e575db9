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

QString ElidedComboBox::shown(const QStyleOptionComboBox& option) const
{
    // The room the style gives the label: the edit field less its one-pixel insets and the icon.
    int width
        = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width()
        - 2;
    if (!option.currentIcon.isNull())
        width -= option.iconSize.width() + 4;
    return ElidedLabel::oneLine(option.currentText, fontMetrics(), std::max(0, width), mode_);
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
