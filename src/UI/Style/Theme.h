// The editor's nine named colours. Every view of the main window paints with these; none restates
// their values.
#pragma once

#include <QColor>

namespace Theme {

const QColor& accent();
const QColor& card();
const QColor& cardHover();
const QColor& cardBorder();
const QColor& panel();
const QColor& sidebar();
const QColor& text();
const QColor& textDim();
const QColor& hover();

// White at the given opacity, the form most texts and strokes of the editor take.
QColor white(double opacity);
// Black at the given opacity.
QColor black(double opacity);
// The colour with its opacity replaced.
QColor withOpacity(QColor color, double opacity);

}
