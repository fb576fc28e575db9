// Our own small set of symbol images, drawn with painter paths, under the symbol names the editor
// uses ("plus.circle", "waveform", ...). An unknown name draws nothing.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace Symbols {

// Whether the set has a drawing for the name.
bool has(const QString& name);
// Draws the symbol fitted into the rectangle, in the colour.
void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color);
// The symbol as a square pixmap of `size` logical pixels at the device pixel ratio.
QPixmap pixmap(const QString& name, const QColor& color, int size, double devicePixelRatio = 2.0);
QIcon icon(const QString& name, const QColor& color, int size);

}
