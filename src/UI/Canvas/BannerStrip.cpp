/*
 * The constructor lays out one row: a symbol, a column with the title over the detail, a stretch
 * and a layout for buttons. Look sets the sizes, spacing, alignment and painting. setActions
 * rebuilds the buttons only when their titles change, and shown_ keeps them in order for lookup by
 * title. paintEvent fills the orange tint and, if asked, a bottom divider.
 */
#include "UI/Canvas/BannerStrip.h"

#include "UI/Controls/MessageLabel.h"
#include "UI/Controls/StyledLabel.h"
#include "UI/Controls/SymbolLabel.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/SystemColors.h"
#include "UI/Style/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

BannerStrip::BannerStrip(const Look& look, const QString& title, const QString& detail, QWidget* parent)
    : QWidget(parent)
    , look_(look)
{
    // The same alignment applies to the symbol, the text column and the buttons.
    const Qt::Alignment align = look_.alignTop ? Qt::AlignTop : Qt::AlignVCenter;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(look_.padding);
    row->setSpacing(10);

    row->addWidget(new SymbolLabel(look_.symbol, look_.symbolPoints, SystemColors::orange(), this), 0, align);

    auto* column = new QVBoxLayout;
    column->setSpacing(look_.textSpacing);
    title_ = new StyledLabel(title, Fonts::system(look_.titlePoints, QFont::DemiBold), Theme::text(), this);
    detail_ = new MessageLabel(
        Fonts::system(look_.detailPoints), Theme::textDim(), MessageFit::Lines::asNeeded, this);
    detail_->setText(detail);
    column->addWidget(title_);
    column->addWidget(detail_);
    row->addLayout(column);
    row->setAlignment(column, align);

    // The stretch pushes the buttons to the right edge.
    row->addStretch(1);
    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(10);
    row->addLayout(buttons_);
    row->setAlignment(buttons_, align);
}

void BannerStrip::setTitle(const QString& title) { title_->setText(title); }
void BannerStrip::setDetail(const Message& detail) { detail_->setMessage(detail); }
QString BannerStrip::title() const { return title_->text(); }
QString BannerStrip::detail() const { return detail_->text(); }
QWidget* BannerStrip::detailLabel() const { return detail_; }

void BannerStrip::setActions(std::vector<Action> actions)
{
    QStringList titles;
    for (const auto& a : actions)
        titles << a.title;
    // Only titles are compared: a list with the same titles keeps the old buttons, their styles
    // and their callbacks, and the new run functions are dropped.
    if (titles == buttonTitles())
        return;
    // Later: the strip may change while one of its own buttons reports its click.
    for (auto* b : shown_) {
        // Hidden at once and removed from shown_, so button() and buttonTitles() no longer see it
        // while it waits for deletion.
        b->hide();
        b->deleteLater();
    }
    shown_.clear();
    for (auto& a : actions) {
        auto* b = new ControlButton(a.title, ControlButton::Size::small, a.style, this);
        // With the strip as context, the connection ends when the strip is destroyed.
        connect(b, &ControlButton::clicked, this, std::move(a.run));
        buttons_->addWidget(b);
        shown_.push_back(b);
    }
}

QStringList BannerStrip::buttonTitles() const
{
    QStringList titles;
    for (auto* b : shown_)
        titles << b->text();
    return titles;
}

ControlButton* BannerStrip::button(const QString& title) const
{
    // The first button with that title, or null.
    for (auto* b : shown_)
        if (b->text() == title)
            return b;
    return nullptr;
}

void BannerStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor tint = SystemColors::orange();
    // E.g. tint 0.12 gives an alpha of about 31 out of 255.
    tint.setAlphaF(float(look_.tint));
    p.fillRect(rect(), tint);
    if (look_.divider)
        p.fillRect(QRect(0, height() - 1, width(), 1), Theme::white(0.06));
}
