// What the editor benchmarks share: a started store on the installed simulated machine and a
// widget shown offscreen. Each benchmark program runs in a home of its own (UiBenchMain.cpp).
#pragma once

#include "Model/RouterStore.h"

#include <QSize>

#include <memory>
#include <vector>

class QWidget;

namespace uibench {

// A started store in an emptied home, so that every repetition starts from the same files and
// none from what an earlier one saved; the devices, when given, are saved first where it reads
// them at start.
std::unique_ptr<RouterStore> startedStore(const std::vector<VirtualDeviceConfig>& devices = {});

// A device for the canvas: `sources` sources (whole system, microphone, then applications),
// `pairs` pairs each fed by two neighbouring sources, `monitors` monitors on distinct outputs
// listening to the pairs in turn.
VirtualDeviceConfig canvasDevice(size_t sources, size_t pairs, size_t monitors);

// Shows the widget at that size and lets it paint; false when it was never shown.
bool showExposed(QWidget& widget, QSize size);

}
