// From the mouse release of a drag on a source's dot to the mixer engine running with the new link:
// the real store on a stepped simulated machine, the device's canvas, real mouse events.
// The release runs the whole path (hit test, store edit, saved file, engine restart); the goal is
// under 20 ms.
#include "UiBench.h"

#include "Audio/MixerTestRig.h"
#include "UI/Canvas/CanvasArea.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Wires/PortDot.h"
#include "UI/Wires/PortDragCoordinator.h"
#include "UI/Wires/PortIds.h"

#include <QCoreApplication>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

const std::string tunes = "/Applications/Tunes.app";

void dropToRunningLink(benchmark::State& state)
{
    auto machine = audiotest::installStepped("default");
    const auto started = uibench::startedStore();
    RouterStore& store = *started;
    const Uuid id = store.configs().front().id;
    const Uuid pair = store.configs().front().pairs.front().id;
    // Tunes has a card but feeds nothing; the pair is empty.
    store.toggleSource(id, pair, SourceKey::systemGlobal);
    store.addSource(id, tunes);
    store.toggleSource(id, pair, tunes);

    CanvasView canvas(store, id);
    if (!uibench::showExposed(canvas, { 1200, 820 })) {
        state.SkipWithError("the canvas was never shown");
        return;
    }

    PortDot* from = nullptr;
    for (auto* d : canvas.findChildren<PortDot*>())
        if (d->id() == PortIds::sourceOutput(tunes, 0) && d->isVisibleTo(&canvas))
            from = d;
    const QRectF target = canvas.portDrag()->frames.at(PortIds::pairInput(pair, 0));
    const QPoint onTarget
        = from->mapFromGlobal(canvas.area()->content()->mapToGlobal(target.center().toPoint()));
    const auto linked = [&] { return !store.config(id)->pairs.front().linksL.empty(); };

    for (auto _ : state) {
        state.PauseTiming();
        if (linked())
            store.toggleLink(id, pair, 0, tunes, 0);
        QTest::mousePress(from, Qt::LeftButton, {}, from->rect().center());
        QTest::mouseMove(from, onTarget);
        QCoreApplication::processEvents();
        state.ResumeTiming();

        QTest::mouseRelease(from, Qt::LeftButton, {}, onTarget);

        state.PauseTiming();
        if (!linked() || store.statuses().at(id) != DeviceStatus::running()) {
            state.SkipWithError("the drop did not make a running link");
            break;
        }
        state.ResumeTiming();
    }

    // The engine carries the link: Tunes' tone on the device's left input.
    MixerTestRig::DeviceProbe probe(store.runtimes().at(id).aggregateID);
    machine->step(12);
    state.counters["left_peak"] = probe.peak(0, 4 * machine->bufferFrames());
    state.counters["right_peak"] = probe.peak(1, 4 * machine->bufferFrames());
    store.shutdown();
}

}

BENCHMARK(dropToRunningLink)->Unit(benchmark::kMillisecond)->Iterations(40);
