// The canvas's shared drag state: where a drag began and where it is, the armed port, and the port
// and card rectangles of the last drawing pass. One per canvas; its port dots report to it. Points
// and rectangles are in the canvas content's coordinates (the scrolled content, not the viewport).
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class PortDragCoordinator : public QObject {
    Q_OBJECT
public:
    using DropHandler = std::function<void(const QString& origin, QPointF point, bool move)>;
    using TapHandler = std::function<void(const QString& port)>;

    explicit PortDragCoordinator(QObject* parent = nullptr);

    // ---- Published; each change emits `changed`.
    const std::optional<QString>& origin() const { return origin_; }
    QPointF point() const { return point_; }
    bool moveMode() const { return moveMode_; }
    const std::optional<QString>& armed() const { return armed_; }
    void setOrigin(std::optional<QString> origin);
    void setPoint(QPointF point);
    void setMoveMode(bool on);
    void setArmed(std::optional<QString> port);

    // ---- Not published: rebuilt by every drawing pass without notifying anyone.
    std::map<QString, QRectF> frames; // port id → rectangle
    std::map<QString, QRectF> cards; // "pair:" and "mon:" anchor keys → rectangle

    DropHandler onDrop;
    TapHandler onTapPort;

    // Finishes a drag at the point: origin and move mode are reset, then the drop handler runs
    // with the old origin and move flag (nothing runs when no drag was under way).
    void end(QPointF point);

    // The widget whose coordinates are the canvas space; dots map pointer positions into it.
    void setSpace(QWidget* space) { space_ = space; }
    QWidget* space() const { return space_; }
    // A global pointer position in canvas coordinates (unchanged when there is no space).
    QPointF toCanvas(QPointF global) const;

signals:
    void changed();

private:
    std::optional<QString> origin_;
    QPointF point_;
    bool moveMode_ = false;
    std::optional<QString> armed_;
    QPointer<QWidget> space_;
};
