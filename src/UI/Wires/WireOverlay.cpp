#include "UI/Wires/WireOverlay.h"

#include "Model/RouterStore.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Controls/SystemColors.h"
#include "UI/Controls/Theme.h"
#include "UI/Wires/NodeAnchors.h"
#include "UI/Wires/PortDragCoordinator.h"
#include "UI/Wires/PortIds.h"
#include "UI/Wires/PortLinking.h"
#include "UI/Wires/WireGeometry.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

using PortRef = PortLinking::PortRef;

const QRectF* rectOf(const std::map<QString, QRectF>& rects, const QString& key)
{
    auto it = rects.find(key);
    return it == rects.end() ? nullptr : &it->second;
}

void paintWire(QPainter& p, const WireOverlay::Wire& w)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(w.color, 1.5));
    p.drawPath(WireGeometry::wire(w.from, w.to));
    p.setPen(Qt::NoPen);
    p.setBrush(w.color);
    p.drawEllipse(w.from, 2.2, 2.2);
    p.drawEllipse(w.to, 2.2, 2.2);
}

void paintRing(QPainter& p, QPointF centre, double diameter)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Theme::accent(), 2));
    p.drawEllipse(centre, diameter / 2, diameter / 2);
}

}

WireOverlay::WireOverlay(CanvasView& canvas, QWidget* parent)
    : QWidget(parent)
    , canvas_(canvas)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    const auto repaint = qOverload<>(&QWidget::update);
    connect(canvas_.portDrag(), &PortDragCoordinator::changed, this, repaint);
    connect(canvas_.anchors(), &NodeAnchors::changed, this, repaint);
    connect(&canvas_.store(), &RouterStore::configsChanged, this, repaint);
}

void WireOverlay::paintEvent(QPaintEvent* event)
{
    const auto cfg = canvas_.store().config(canvas_.configID());
    const auto cards = canvas_.anchors()->resolve(parentWidget());
    storeGeometry(cfg ? &*cfg : nullptr, cards);
    scene_ = cfg ? compose(*cfg, cards) : Scene {};

    // A card that moved repaints only where it was and where it is; the wires elsewhere follow it
    // on a whole repaint.
    if (cards != lastCards_ && !event->rect().contains(visibleRegion().boundingRect()))
        update();
    lastCards_ = cards;

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (const auto& w : scene_.links)
        paintWire(p, w);
    if (scene_.armedRing)
        paintRing(p, *scene_.armedRing, 16);
    if (scene_.preview)
        paintWire(p, *scene_.preview);
    if (scene_.targetRing)
        paintRing(p, *scene_.targetRing, 14);
    for (const auto& w : scene_.routes)
        paintWire(p, w);
}

void WireOverlay::storeGeometry(const VirtualDeviceConfig* cfg, const std::map<QString, QRectF>& cards)
{
    std::map<QString, QRectF> frames;
    std::map<QString, QRectF> pairsAndMonitors;
    if (cfg) {
        for (const auto& key : cfg->allSourceKeys()) {
            if (const QRectF* r = rectOf(cards, PortIds::sourceCard(key)))
                for (int c : { 0, 1 })
                    frames[PortIds::sourceOutput(key, c)]
                        = WireGeometry::frame(WireGeometry::sourceOutput(*r, c));
        }
        for (const auto& pair : cfg->pairs) {
            const QString key = PortIds::pairCard(pair.id);
            if (const QRectF* r = rectOf(cards, key)) {
                pairsAndMonitors[key] = *r;
                for (int s : { 0, 1 }) {
                    frames[PortIds::pairInput(pair.id, s)]
                        = WireGeometry::frame(WireGeometry::pairInput(*r, s));
                    frames[PortIds::pairOutput(pair.id, s)]
                        = WireGeometry::frame(WireGeometry::pairOutput(*r, s));
                }
            }
        }
        for (const auto& monitor : cfg->monitors) {
            const QString key = PortIds::monitorCard(monitor.id);
            if (const QRectF* r = rectOf(cards, key)) {
                pairsAndMonitors[key] = *r;
                for (int s : { 0, 1 })
                    frames[PortIds::monitorInput(monitor.id, s)]
                        = WireGeometry::frame(WireGeometry::monitorInput(*r, s));
            }
        }
    }
    // Written straight into the coordinator: nobody is told.
    PortDragCoordinator& drag = *canvas_.portDrag();
    drag.frames = std::move(frames);
    drag.cards = std::move(pairsAndMonitors);
}

WireOverlay::Scene WireOverlay::compose(
    const VirtualDeviceConfig& cfg, const std::map<QString, QRectF>& cards) const
{
    const PortDragCoordinator& drag = *canvas_.portDrag();
    Scene scene;

    // The channel being dragged fades its existing wires.
    std::optional<PortRef> dragged;
    if (drag.origin())
        dragged = PortLinking::parsePort(*drag.origin());
    const auto isDragged = [&](PortRef::Kind kind, auto&& matches) {
        return dragged && dragged->kind == kind && matches(*dragged);
    };

    for (const auto& pair : cfg.pairs) {
        const QRectF* p = rectOf(cards, PortIds::pairCard(pair.id));
        if (!p)
            continue;
        for (int s : { 0, 1 }) {
            for (const auto& link : s == 0 ? pair.linksL : pair.linksR) {
                const QRectF* src = rectOf(cards, PortIds::sourceCard(link.key));
                if (!src)
                    continue;
                const bool fromDragged = isDragged(PortRef::Kind::source,
                    [&](const PortRef& d) { return d.key == link.key && d.channel == link.side(); });
                const bool disabled
                    = std::ranges::find(cfg.disabledSources, link.key) != cfg.disabledSources.end();
                const QColor color = fromDragged ? Theme::white(0.1)
                    : disabled                   ? Theme::white(0.12)
                                                 : Theme::withOpacity(Theme::accent(), 0.7);
                scene.links.push_back({ WireGeometry::sourceOutput(*src, link.side()),
                    WireGeometry::pairInput(*p, s), color });
            }
        }
    }

    if (drag.armed())
        if (const QRectF* f = rectOf(drag.frames, *drag.armed()))
            scene.armedRing = f->center();

    if (drag.origin()) {
        if (const QRectF* f = rectOf(drag.frames, *drag.origin())) {
            const QColor color = drag.moveMode() ? Theme::withOpacity(SystemColors::orange(), 0.95)
                                                 : Theme::withOpacity(Theme::accent(), 0.9);
            scene.preview = Wire { f->center(), drag.point(), color };
            if (const auto hit = canvas_.linking()->hitPort(drag.point()))
                scene.targetRing = hit->second.center();
        }
    }

    const int channels = 2 * int(cfg.pairs.size());
    for (const auto& monitor : cfg.monitors) {
        const QRectF* m = rectOf(cards, PortIds::monitorCard(monitor.id));
        if (!m)
            continue;
        for (int side : { 0, 1 }) {
            const int64_t f = side == 0 ? monitor.leftSource : monitor.rightSource;
            if (f < 0 || f >= channels)
                continue;
            const QRectF* p = rectOf(cards, PortIds::pairCard(cfg.pairs[size_t(f / 2)].id));
            if (!p)
                continue;
            const bool fromDragged = isDragged(PortRef::Kind::monitorIn,
                [&](const PortRef& d) { return d.id == monitor.id && d.channel == side; });
            const QColor color = fromDragged ? Theme::white(0.1)
                : monitor.enabled            ? Theme::withOpacity(Theme::accent(), 0.75)
                                             : Theme::white(0.15);
            scene.routes.push_back(
                { WireGeometry::pairOutput(*p, int(f % 2)), WireGeometry::monitorInput(*m, side), color });
        }
    }
    return scene;
}
