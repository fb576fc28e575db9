// Turns drops and clicks on port dots into store edits: reads port ids back, finds the port under a
// point, and decides which store operation two ports mean. Every handler reads the config afresh
// from the store and calls at most one store operation.
#pragma once

#include "Platform/Uuid.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <string>
#include <utility>

class CanvasView;
struct VirtualDeviceConfig;

class PortLinking : public QObject {
    Q_OBJECT
public:
    // A parsed port id: a source output (key, channel), a pair input or output (pair id, side) or a
    // monitor input (monitor id, side).
    struct PortRef {
        enum class Kind { source, pairIn, pairOut, monitorIn };
        Kind kind = Kind::source;
        std::string key; // source outputs only
        Uuid id; // pairs and monitors
        int channel = 0;
        bool operator==(const PortRef&) const = default;
    };
    using Hit = std::pair<QString, QRectF>;

    PortLinking(CanvasView& canvas, QObject* parent = nullptr);

    // "kind:identity:side"; the identity is everything between the first and the last ":", so a
    // source key holding ":" comes back whole. Kinds are compared exactly.
    static std::optional<PortRef> parsePort(const QString& id);
    // The port whose grown frame holds the point (the nearest centre where several do), with its
    // frame as the last drawing pass stored it.
    std::optional<Hit> hitPort(QPointF point) const;
    // Adds the source link or routes the monitor side the two ports mean (in either order); true
    // when a store edit was sent. Never removes anything.
    bool connect(const PortRef& a, const PortRef& b, const VirtualDeviceConfig& cfg);

    void handleDrop(const QString& origin, QPointF point, bool move);
    void handlePortTap(const QString& port);

    // Grown by this much on every side, a port frame takes drops and shows the target ring.
    static constexpr double hitMargin = 14;

private:
    // A drop that hit no port: onto a pair card's body, or a disconnection.
    void dropOnNothing(const PortRef& origin, QPointF point, const VirtualDeviceConfig& cfg);
    // Silences the side of the first monitor (in list order) that listens to the flat channel;
    // false when none does.
    bool disconnectListener(int flat, const VirtualDeviceConfig& cfg);

    CanvasView& canvas_;
};
