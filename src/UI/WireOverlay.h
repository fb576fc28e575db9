// Draws every link and monitor route between card ports, the drag preview and the armed ring, over
// the canvas content. Takes no pointer input.
#pragma once

#include <QWidget>

class CanvasView;

class WireOverlay : public QWidget {
    Q_OBJECT
public:
    WireOverlay(CanvasView& canvas, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    CanvasView& canvas_;
};
