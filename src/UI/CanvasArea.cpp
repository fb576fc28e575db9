/*
 * Sets up the scrollable canvas. A translucent content widget becomes the drag coordinator's
 * space. An event filter on the content keeps the wire overlay sized to it and above every card.
 */
#include "UI/CanvasArea.h"

#include "UI/CanvasView.h"
#include "UI/PortDragCoordinator.h"
#include "UI/WireOverlay.h"

#include <QEvent>

CanvasArea::CanvasArea(CanvasView& canvas, QWidget* parent)
    : QScrollArea(parent)
    , canvas_(canvas)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    content_ = new QWidget;
    content_->setAttribute(Qt::WA_TranslucentBackground);
    setWidget(content_);
    viewport()->setAutoFillBackground(false);
    // Drag positions are measured in the content's coordinates, which scroll with the cards.
    canvas_.portDrag()->setSpace(content_);

    overlay_ = new WireOverlay(canvas_, content_);
    overlay_->raise();
    content_->installEventFilter(this);
}

bool CanvasArea::eventFilter(QObject* watched, QEvent* event)
{
    // The overlay always covers the whole content and stays above the cards.
    if (overlay_ && watched == content_ && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        // Runs on each resize and each newly added child, so a card added later never covers the
        // wires.
        overlay_->setGeometry(content_->rect());
        overlay_->raise();
    }
    return QScrollArea::eventFilter(watched, event);
}
