// Turns drops and clicks on port dots into store edits.
#pragma once

#include <QObject>
#include <QPointF>
#include <QString>

class CanvasView;

class PortLinking : public QObject {
    Q_OBJECT
public:
    PortLinking(CanvasView& canvas, QObject* parent = nullptr);

    void handleDrop(const QString& origin, QPointF point, bool move);
    void handlePortTap(const QString& port);

private:
    CanvasView& canvas_;
};
