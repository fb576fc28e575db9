// A device's canvas shown offscreen over a started store on the simulated machine, for the canvas
// benchmarks; without the canvas when asked, so that the canvas's share of a cost shows.
#pragma once

#include "Model/RouterStore.h"

#include <QSize>

#include <memory>

class CanvasView;
class SimulatedMachine;

namespace uibench {

struct CanvasBench {
    CanvasBench(const VirtualDeviceConfig& device, QSize size, bool withCanvas = true);
    ~CanvasBench();

    // The widgets inside the canvas's scrolled content (0 without the canvas).
    qsizetype widgets() const;
    // The cards of the three columns (0 without the canvas): shows the device was loaded whole.
    size_t cards() const;

    std::shared_ptr<SimulatedMachine> machine;
    std::unique_ptr<RouterStore> store;
    Uuid id;
    std::unique_ptr<CanvasView> canvas;
};

}
