// One wheel step on a large canvas (32 sources, 16 pairs, 8 monitors) shown offscreen, up to the
// repainted window: the scroll, the cards and wires that come into view and the flush. The steps
// go down and up in turn from the middle, so every one moves the content. The goal is one 60 Hz
// frame (16 ms).
#include "CanvasBench.h"
#include "UiBench.h"

#include "UI/Canvas/CanvasArea.h"
#include "UI/Canvas/CanvasView.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <benchmark/benchmark.h>

namespace {

void wheelStep(benchmark::State& state)
{
    uibench::CanvasBench b(uibench::canvasDevice(32, 16, 8), { 1300, 900 });
    CanvasArea& area = *b.canvas->area();
    QScrollBar& bar = *area.verticalScrollBar();
    bar.setValue(bar.maximum() / 2);
    QCoreApplication::processEvents();
    const auto widgets = b.widgets();
    const QPointF at(area.viewport()->width() / 2.0, area.viewport()->height() / 2.0);
    int direction = -1;
    for (auto _ : state) {
        const int before = bar.value();
        QWheelEvent wheel(at, area.viewport()->mapToGlobal(at), {}, { 0, 120 * direction }, Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area.viewport(), &wheel);
        QCoreApplication::processEvents(); // the repaint
        if (bar.value() == before) {
            state.SkipWithError("the wheel step did not scroll");
            break;
        }
        direction = -direction;
    }
    state.counters["cards"] = double(b.cards());
    state.counters["widgets_built"] = double(b.widgets() - widgets);
}

}

BENCHMARK(wheelStep)->Unit(benchmark::kMicrosecond);
