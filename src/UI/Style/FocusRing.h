// How a control shows that it has the keyboard: a ring along its own edge in the selection colour
// of the application's palette, the colour the text fields' focus and selection already take. As
// with the desktop's own controls, it shows once the keyboard has moved the focus in that window
// (Tab, Shift+Tab), not for a focus that a click or an opening popover gave.
#pragma once

#include <QColor>
#include <QStyle>

class QPainter;
class QRectF;
class QWidget;

namespace FocusRing {

// The control has the keyboard and the user moves it with the keys.
bool shown(const QWidget* control);
// The same, from a style option's state.
bool shown(QStyle::State state);

QColor color();

// The ring's width.
constexpr double width = 2.0;

// Strokes the ring inside the rounded rectangle `shape` (of that corner radius), so that nothing
// of it is cut off at the control's edge.
void paint(QPainter& painter, const QRectF& shape, double radius);

// For a borderless label whose text runs to its edges, where a ring would cross the letters: the
// same stroke as a line along the bottom edge.
void paintUnderline(QPainter& painter, const QRectF& rect);

}
