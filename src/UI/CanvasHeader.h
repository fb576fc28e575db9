/*
 * Declares the header widget, which holds only its canvas view reference.
 */
#pragma once

#include <QWidget>

class CanvasView;

class CanvasHeader : public QWidget {
    Q_OBJECT
public:
    CanvasHeader(CanvasView& canvas, QWidget* parent = nullptr);

private:
    CanvasView& canvas_;
};
