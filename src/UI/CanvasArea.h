// The canvas proper: the three columns of cards under their headers, the footer and the dot grid,
// inside a scroll area. The wire overlay lies over the scrolled content, whose coordinates are the
// canvas space of drags and card rectangles.
#pragma once

#include <QScrollArea>

class CanvasView;
class WireOverlay;

class CanvasArea : public QScrollArea {
    Q_OBJECT
public:
    CanvasArea(CanvasView& canvas, QWidget* parent = nullptr);

    // The scrolled content: the canvas coordinate space.
    QWidget* content() const { return content_; }
    WireOverlay* overlay() const { return overlay_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CanvasView& canvas_;
    QWidget* content_ = nullptr;
    WireOverlay* overlay_ = nullptr; // the scroll area filters the content's events before it exists
};
