/*
 * Draws the shared card frame: an 11-point padded vertical layout, a rounded fill and a one-point
 * border whose colours follow a hover fade, and an accent border while the card is active. Pointer
 * enter and leave drive the fade, and setActive repaints only on a change. A repaint confined to
 * the card's interior takes a fast path that fills the exposed rect without antialiasing.
 */
#include "UI/Cards/NodeCard.h"

#include "UI/Controls/HoverFade.h"
#include "UI/Style/Theme.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int cardPadding = 11;
constexpr double radius = 9;

// Linear mix of every channel, alpha included. t of 0 gives a, 1 gives b, and 0.5 the midpoint.
QColor blend(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t), float(a.blueF() + (b.blueF() - a.blueF()) * t),
        float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}
}

NodeCard::NodeCard(QWidget* parent)
    : QWidget(parent)
    , body_(new QVBoxLayout(this))
    , fade_(new HoverFade(this, 0.12))
{
    body_->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    body_->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void NodeCard::setActive(bool active)
{
    // Setting the same state again causes no repaint.
    if (active == active_)
        return;
    active_ = active;
    update();
}

bool NodeCard::hovering() const { return fade_->hovering(); }

QColor NodeCard::fillColor() const { return blend(Theme::card(), Theme::cardHover(), fade_->amount()); }

QColor NodeCard::borderColor() const
{
    QColor c = active_ ? Theme::accent() : Theme::cardBorder();
    // While active, the border alpha lies between 0.32 and 0.5 as the fade mixes it. Otherwise it
    // lies between the theme's own alpha and twice that.
    const double alpha = active_ ? fade_->mix(0.32, 0.5) : fade_->mix(c.alphaF(), 2 * c.alphaF());
    c.setAlphaF(float(alpha));
    return c;
}

void NodeCard::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // Clear of the border and the rounded corners the card is its fill alone, so a meter or a
    // number repainted there costs a plain fill rather than the whole antialiased shape.
    const int corner = int(radius) + 1;
    const QRect exposed = event->rect();
    if (rect().adjusted(2, corner, -2, -corner).contains(exposed)
        || rect().adjusted(corner, 2, -corner, -2).contains(exposed)) {
        p.fillRect(exposed, fillColor());
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    // The half-point inset centres the one-point pen on whole pixels, keeping the border sharp and
    // inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPen pen(borderColor(), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.setPen(pen);
    p.setBrush(fillColor());
    p.drawRoundedRect(r, radius, radius);
}

void NodeCard::enterEvent(QEnterEvent*) { fade_->setHovering(true); }
void NodeCard::leaveEvent(QEvent*) { fade_->setHovering(false); }
