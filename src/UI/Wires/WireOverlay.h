// Draws every link and monitor route between card ports, the drag preview and the armed ring, over
// the canvas content. Takes no pointer input. Each paint resolves where the cards are, derives the
// port frames from their rectangles and hands them (with the pair and monitor card rectangles) to
// the drag coordinator, where the hit test and the drop handler find them.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class CanvasView;
struct VirtualDeviceConfig;

class WireOverlay : public QWidget {
    Q_OBJECT
public:
    WireOverlay(CanvasView& canvas, QWidget* parent = nullptr);

    struct Wire {
        QPointF from, to;
        QColor color;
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
    // The scene of the last paint.
    const Scene& scene() const { return scene_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // Port frames and the pair and monitor card rectangles, from the resolved card rectangles.
    void storeGeometry(const VirtualDeviceConfig* cfg, const std::map<QString, QRectF>& cards);
    Scene compose(const VirtualDeviceConfig& cfg, const std::map<QString, QRectF>& cards) const;

    CanvasView& canvas_;
    Scene scene_;
    std::map<QString, QRectF> lastCards_;
};
