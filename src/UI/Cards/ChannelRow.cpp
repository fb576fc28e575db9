#include "UI/Cards/ChannelRow.h"

#include "UI/Controls/LevelText.h"
#include "UI/Controls/MeterBar.h"
#include "UI/Controls/StyledLabel.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/Theme.h"

#include <QHBoxLayout>

#include <algorithm>

ChannelRow::ChannelRow(QWidget* leading, QWidget* trailing, bool showValue, QWidget* parent)
    : QWidget(parent)
    , label_(new StyledLabel({}, Fonts::system(10.5), Theme::textDim(), this))
    , bar_(new MeterBar(this))
{
    setFixedHeight(16);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    if (leading)
        row->addWidget(leading, 0, Qt::AlignVCenter);
    label_->setFixedWidth(74);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    row->addWidget(bar_, 1, Qt::AlignVCenter);
    if (showValue) {
        // Of a fixed size, so that a new number does not ask the layouts of the card, the canvas
        // and the window to be redone on every meter tick.
        value_ = new LevelText(
            Fonts::system(9, QFont::Normal, Fonts::Design::monospaced), Theme::textDim(), 20, this);
        value_->setText(format(0));
        row->addWidget(value_, 0, Qt::AlignVCenter);
    }
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
}

void ChannelRow::setLabel(const QString& label)
{
    if (label_->text() != label)
        label_->setText(label);
}

void ChannelRow::setValue(float value)
{
    if (value == bar_->value())
        return;
    bar_->setValue(value);
    if (!value_)
        return;
    if (const QString text = format(value); text != value_->text()) {
        value_->setText(text);
        // One area for the bar, the gap and the number rather than two to repaint.
        update(bar_->geometry().united(value_->geometry()));
    }
}

void ChannelRow::setDimmed(bool dimmed) { bar_->setDimmed(dimmed); }

QString ChannelRow::label() const { return label_->text(); }

QString ChannelRow::valueText() const { return value_ ? value_->text() : QString(); }

QString ChannelRow::format(float value)
{
    // Single precision, like the level itself.
    const float percent = std::min(value * 2.2f, 1.0f) * 100.0f;
    return QString::asprintf("%.0f", double(percent));
}
