// Draws every link and monitor route between card ports, the drag preview and the armed ring, over
// the canvas content. Takes no pointer input. The wires are worked out when the store, the drag or
// the cards change, not on every paint: the port frames (with the pair and monitor card
// rectangles) go to the drag coordinator, where the hit test and the drop handler find them, each
// wire keeps its curve, and only the wires that changed are repainted. A paint draws the wires
// that cross the exposed area.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class CanvasView;
class QRegion;
struct VirtualDeviceConfig;

class WireOverlay : public QWidget {
    Q_OBJECT
public:
    WireOverlay(CanvasView& canvas, QWidget* parent = nullptr);

    struct Wire {
        QPointF from, to;
        QColor color;
        // The curve and the pixels it may touch (the end dots included), made with the wire.
        QPainterPath path;
        QRect bounds;

        static Wire between(QPointF from, QPointF to, const QColor& color);
        bool operator==(const Wire& other) const
        {
            return from == other.from && to == other.to && color == other.color;
        }
    };
    // What one pass draws, in painting order: source links, the armed ring, the drag preview with
    // the ring round the port under the pointer, then monitor routes.
    struct Scene {
        std::vector<Wire> links;
        std::optional<QPointF> armedRing;
        std::optional<Wire> preview;
        std::optional<QPointF> targetRing;
        std::vector<Wire> routes;
    };
    // The scene as currently drawn.
    const Scene& scene() const { return scene_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // Works the scene out again from the store, the drag and the cards where they are now.
    void refresh();
    void rebuild(std::map<QString, QRectF> cards);
    // Port frames and the pair and monitor card rectangles, from the resolved card rectangles.
    void storeGeometry(const VirtualDeviceConfig* cfg, const std::map<QString, QRectF>& cards);
    Scene compose(const VirtualDeviceConfig& cfg, const std::map<QString, QRectF>& cards) const;
    // Where two scenes draw differently.
    static QRegion difference(const Scene& a, const Scene& b);

    CanvasView& canvas_;
    Scene scene_;
    std::map<QString, QRectF> cards_;
};
