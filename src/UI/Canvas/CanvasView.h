// The node editor of one virtual device: banner, header row, a divider, and the canvas area with
// its three columns of cards and the wires between them. Made per selected device; selecting
// another device makes a fresh one, so its popovers, rename state and drag state start anew.
#pragma once

#include "Model/DeviceStatus.h"
#include "Platform/Uuid.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class CanvasArea;
class CanvasBanner;
class CanvasHeader;
class GainInfoPopover;
class NodeAnchors;
class PortDragCoordinator;
class PortLinking;
class RouterStore;

class CanvasView : public QWidget {
    Q_OBJECT
public:
    CanvasView(RouterStore& store, const Uuid& configID, QWidget* parent = nullptr);
    ~CanvasView() override;

    const Uuid& configID() const { return configID_; }
    RouterStore& store() const { return store_; }
    // The store's status of the device, off when it has none.
    DeviceStatus status() const;
    // The store's levels of the device, one per flat channel; [0, 0] when it has none.
    std::vector<float> levels() const;

    // Opens the gain information popover over the canvas area (a source card's volume hint).
    void showGainInfo();
    // The open gain information popover, if any.
    GainInfoPopover* gainInfo() const;

    PortDragCoordinator* portDrag() const { return portDrag_; }
    NodeAnchors* anchors() const { return anchors_; }
    PortLinking* linking() const { return linking_; }
    CanvasBanner* banner() const { return banner_; }
    CanvasHeader* header() const { return header_; }
    CanvasArea* area() const { return area_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    RouterStore& store_;
    const Uuid configID_;
    PortDragCoordinator* portDrag_;
    NodeAnchors* anchors_;
    PortLinking* linking_;
    CanvasBanner* banner_;
    CanvasHeader* header_;
    CanvasArea* area_;
    QPointer<GainInfoPopover> gainInfo_;
};
