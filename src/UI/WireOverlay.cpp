/*
 * Lies over the canvas without taking pointer input or a system background, and asks for a repaint
 * each time the canvas's port-drag coordinator emits changed.
 */
#include "UI/WireOverlay.h"

#include "UI/CanvasView.h"
#include "UI/PortDragCoordinator.h"

WireOverlay::WireOverlay(CanvasView& canvas, QWidget* parent)
    : QWidget(parent)
    , canvas_(canvas)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    connect(canvas_.portDrag(), &PortDragCoordinator::changed, this, qOverload<>(&QWidget::update));
}

void WireOverlay::paintEvent(QPaintEvent*) { }
