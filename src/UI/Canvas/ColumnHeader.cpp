/*
 * Builds a column's header as two rows in a vertical stack: the title with an optional add control
 * pushed right by a stretch, then one elided subtitle line. The header keeps a fixed size, so its
 * width comes from the title row alone.
 */
#include "UI/Canvas/ColumnHeader.h"

#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/StyledLabel.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/SystemColors.h"
#include "UI/Style/Theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ColumnHeader::ColumnHeader(const QString& title, QWidget* addControl, QWidget* parent)
    : QWidget(parent)
    , title_(new StyledLabel(title, Fonts::system(12.5, QFont::DemiBold), SystemColors::label(), this))
    , subtitle_(new ElidedLabel(Fonts::system(9.5), Theme::textDim(), Qt::ElideRight, this))
    , addControl_(addControl)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(3);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(title_, 0, Qt::AlignBottom);
    top->addStretch(1);
    if (addControl_) {
        addControl_->setParent(this);
        top->addWidget(addControl_, 0, Qt::AlignBottom);
    }
    stack->addLayout(top);
    // One line at most: a long subtitle ends in an ellipsis, never wraps.
    subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    stack->addWidget(subtitle_);
    // Fixed makes the header take its layout's size hint, and the subtitle's Ignored width counts
    // as zero in that hint, so a long subtitle never widens the column.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ColumnHeader::setSubtitle(const QString& subtitle)
{
    // An unchanged text is not set again.
    if (subtitle_->text() != subtitle)
        subtitle_->setText(subtitle);
}

QString ColumnHeader::title() const { return title_->text(); }

QString ColumnHeader::subtitle() const { return subtitle_->text(); }
