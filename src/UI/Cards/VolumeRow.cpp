/*
 * Lays out a speaker symbol, a stretching slider and a right-aligned percentage label 30 wide.
 * `setValue` pushes the value to both, while the change callback goes straight to the slider, so
 * the percentage updates only when `setValue` is called again.
 */
#include "UI/Cards/VolumeRow.h"

#include "UI/Controls/StyledLabel.h"
#include "UI/Controls/SymbolLabel.h"
#include "UI/Controls/VolumeSlider.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/Theme.h"

#include <QHBoxLayout>

VolumeRow::VolumeRow(QWidget* parent)
    : QWidget(parent)
    , row_(new QHBoxLayout(this))
    , slider_(new VolumeSlider(this))
    , percent_(new StyledLabel(format(0), Fonts::system(9, QFont::Normal, Fonts::Design::monospaced),
          Theme::textDim(), this))
{
    setFixedHeight(16);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(7);
    row_->addWidget(new SymbolLabel("speaker.wave.2.fill", 9, Theme::textDim(), this), 0, Qt::AlignVCenter);
    // Stretch 1 gives the slider all the width the symbol and label leave.
    row_->addWidget(slider_, 1, Qt::AlignVCenter);
    percent_->setFixedWidth(30);
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row_->addWidget(percent_, 0, Qt::AlignVCenter);
}

void VolumeRow::setValue(double value)
{
    slider_->setValue(value);
    const QString text = format(value);
    // The label is set only when its text changes.
    if (percent_->text() != text)
        percent_->setText(text);
}

void VolumeRow::setOnChange(std::function<void(double)> onChange) { slider_->setOnChange(std::move(onChange)); }

QString VolumeRow::percentText() const { return percent_->text(); }

// No clamping or rounding beyond "%.0f": 0.5 gives "50%", and 1.234 gives "123%".
QString VolumeRow::format(double value) { return QString::asprintf("%.0f%%", value * 100); }
