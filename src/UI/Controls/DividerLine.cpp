/*
 * A fixed one-pixel-high, horizontally expanding widget filled entirely with the colour given at
 * construction.
 */
#include "UI/Controls/DividerLine.h"

#include <QPainter>

DividerLine::DividerLine(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , color_(color)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DividerLine::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), color_); }
