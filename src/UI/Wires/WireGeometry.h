// Where a card's ports lie, computed from the card's rectangle (never measured from the dots), and
// the shape of a wire between two points. Canvas coordinates: y grows downwards.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace WireGeometry {

// Port centres. Outputs sit 19 points in from the card's right edge, inputs 19 in from its left;
// a source's channels are 26 points apart from 19 below the top, the sides of pairs and monitors
// 25 apart from 44 below the top.
QPointF sourceOutput(const QRectF& card, int channel);
QPointF pairInput(const QRectF& card, int side);
QPointF pairOutput(const QRectF& card, int side);
QPointF monitorInput(const QRectF& card, int side);

// The 8×8 square around a port's centre: the port's frame.
QRectF frame(QPointF centre);

// One cubic curve that leaves A heading right and enters B from the left, its control points at
// least 40 points out from the ends (so it loops round when B lies left of A).
QPainterPath wire(QPointF a, QPointF b);

}
