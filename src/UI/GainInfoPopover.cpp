/*
 * A popover that keeps a reference to a canvas view, which must outlive it.
 */
#include "UI/GainInfoPopover.h"

#include "UI/CanvasView.h"

GainInfoPopover::GainInfoPopover(CanvasView& canvas, QWidget* parent)
    : Popover(parent)
    , canvas_(canvas)
{
}
