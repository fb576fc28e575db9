/*
 * Draws a centred, word-wrapped hint inside a dashed rounded outline. The hint stretches to its
 * column's width, while its height follows the label plus 22-point margins above and below.
 */
#include "UI/Cards/EmptyHint.h"

#include "UI/Controls/StyledLabel.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/Theme.h"

#include <QPainter>
#include <QVBoxLayout>

EmptyHint::EmptyHint(const QString& text, QWidget* parent)
    : QWidget(parent)
    , label_(new StyledLabel(text, Fonts::system(10.5), Theme::textDim(), this))
{
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 22, 0, 22);
    box->addWidget(label_);
    // A fixed vertical policy keeps the hint at its content height instead of filling the column.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString EmptyHint::text() const { return label_->text(); }

void EmptyHint::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Theme::cardBorder(), 1);
    // Four on and four off, in units of the pen width, which is 1 here.
    pen.setDashPattern({ 4, 4 });
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Stroked inside the edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
}
