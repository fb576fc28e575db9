/*
 * Declares the banner widget, which holds only its canvas view reference.
 */
#pragma once

#include <QWidget>

class CanvasView;

class CanvasBanner : public QWidget {
    Q_OBJECT
public:
    CanvasBanner(CanvasView& canvas, QWidget* parent = nullptr);

private:
    CanvasView& canvas_;
};
