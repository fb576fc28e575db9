/*
 * Constructs the banner widget, keeping only a reference to the canvas view.
 */
#include "UI/CanvasBanner.h"

#include "UI/CanvasView.h"

CanvasBanner::CanvasBanner(CanvasView& canvas, QWidget* parent)
    : QWidget(parent)
    , canvas_(canvas)
{
}
