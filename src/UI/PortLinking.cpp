/*
 * Holds a reference to its canvas view; drops and port taps change nothing.
 */
#include "UI/PortLinking.h"

#include "UI/CanvasView.h"

PortLinking::PortLinking(CanvasView& canvas, QObject* parent)
    : QObject(parent)
    , canvas_(canvas)
{
}

void PortLinking::handleDrop(const QString&, QPointF, bool) { }

void PortLinking::handlePortTap(const QString&) { }
