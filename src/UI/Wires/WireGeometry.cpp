/*
 * Places port centres at fixed offsets inside a card's rectangle, builds the square frames around
 * them and shapes the wire between two ports; monitor inputs reuse the pair-input positions.
 */
#include "UI/Wires/WireGeometry.h"

#include <algorithm>

namespace WireGeometry {

namespace {
    constexpr double inset = 19;
    constexpr double sideTop = 44;
    constexpr double sideStep = 25;
    constexpr double sourceTop = 19;
    constexpr double sourceStep = 26;
    constexpr double frameSide = 8;
}

QPointF sourceOutput(const QRectF& card, int channel)
{
    return { card.right() - inset, card.top() + sourceTop + sourceStep * channel };
}

QPointF pairInput(const QRectF& card, int side)
{
    return { card.left() + inset, card.top() + sideTop + sideStep * side };
}

QPointF pairOutput(const QRectF& card, int side)
{
    return { card.right() - inset, card.top() + sideTop + sideStep * side };
}

QPointF monitorInput(const QRectF& card, int side)
{
    return pairInput(card, side);
}

QRectF frame(QPointF centre)
{
    return { centre.x() - frameSide / 2, centre.y() - frameSide / 2, frameSide, frameSide };
}

QPainterPath wire(QPointF a, QPointF b)
{
    // Control points sit 55% of the horizontal gap out, at least 40: ends 200 apart give 110, and
    // B left of A gives 40.
    const double d = std::max((b.x() - a.x()) * 0.55, 40.0);
    QPainterPath path(a);
    path.cubicTo(QPointF(a.x() + d, a.y()), QPointF(b.x() - d, b.y()), b);
    return path;
}

}
