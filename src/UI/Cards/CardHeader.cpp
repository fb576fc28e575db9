/*
 * Builds a card's fixed 16-point header row: an elided semibold title, a minimum-expanding gap,
 * then controls appended left to right, each vertically centred.
 */
#include "UI/Cards/CardHeader.h"

#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/SymbolButton.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/SystemColors.h"
#include "UI/Style/Theme.h"

#include <QHBoxLayout>

CardHeader::CardHeader(QWidget* parent)
    : QWidget(parent)
    , title_(new ElidedLabel(Fonts::system(12.5, QFont::DemiBold), SystemColors::label(), Qt::ElideRight, this))
    , line_(new QHBoxLayout(this))
{
    setFixedHeight(16);
    line_->setContentsMargins(0, 0, 0, 0);
    line_->setSpacing(6);
    line_->addWidget(title_, 0, Qt::AlignVCenter);
    // Spacing lies only between visible items, so the gap of at least 4 carries one spacing more.
    line_->addSpacerItem(new QSpacerItem(4 + 6, 0, QSizePolicy::MinimumExpanding));
}

void CardHeader::addControl(QWidget* control)
{
    // The header becomes the control's parent, so the control is deleted with it.
    control->setParent(this);
    line_->addWidget(control, 0, Qt::AlignVCenter);
}

SymbolButton* CardHeader::addRemoveButton(const QString& toolTip, std::function<void()> onClick)
{
    // A 9-point glyph drawn in a 14-point box, dimmed like other secondary controls.
    auto* remove = new SymbolButton("xmark", 9, Theme::textDim(), this);
    remove->setFixedSize(14, 14);
    remove->setToolTip(toolTip);
    // The action is moved into the lambda, and each click calls it with no arguments.
    connect(remove, &QAbstractButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
    addControl(remove);
    return remove;
}
