/*
 * Builds the fixture in order: a stepped machine with the "blackhole-16ch" profile, then a store
 * started with only the given device, whose id is taken from the first config, then, when asked,
 * the canvas shown at the given size. The destructor drops the canvas before shutting the store
 * down. Both counts read 0 without a canvas.
 */
#include "CanvasBench.h"

#include "Audio/SteppedMachine.h" // tests/Audio
#include "UI/Canvas/CanvasArea.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Cards/ChannelsColumn.h"
#include "UI/Cards/MonitorsColumn.h"
#include "UI/Cards/SourcesColumn.h"
#include "UiBench.h"

#include <stdexcept>

namespace uibench {

CanvasBench::CanvasBench(const VirtualDeviceConfig& device, QSize size, bool withCanvas)
    : machine(audiotest::installStepped("blackhole-16ch"))
    , store(startedStore({ device }))
    , id(store->configs().front().id)
{
    if (!withCanvas)
        return;
    canvas = std::make_unique<CanvasView>(*store, id);
    if (!showExposed(*canvas, size))
        throw std::runtime_error("the window never showed");
}

CanvasBench::~CanvasBench()
{
    canvas.reset();
    store->shutdown();
}

qsizetype CanvasBench::widgets() const
{
    return canvas ? canvas->area()->content()->findChildren<QWidget*>().size() : 0;
}

size_t CanvasBench::cards() const
{
    if (!canvas)
        return 0;
    const CanvasArea& area = *canvas->area();
    return area.sources()->cards().size() + area.channels()->cards().size() + area.monitors()->cards().size();
}

}
