/*
 * Constructs the header widget, keeping only a reference to the canvas view.
 */
#include "UI/CanvasHeader.h"

#include "UI/CanvasView.h"

CanvasHeader::CanvasHeader(CanvasView& canvas, QWidget* parent)
    : QWidget(parent)
    , canvas_(canvas)
{
}
