/*
 * Turns the store's config, the drag state and the resolved card rectangles into a Scene of wires
 * and rings, and repaints only where the new scene differs from the old. Signals from the drag
 * coordinator, the anchors and the store lead to refresh; rebuild then writes port frames and card
 * rectangles into the coordinator, composes the scene and invalidates the difference. paintEvent
 * notices cards that moved without a signal, filters the stored wires against the exposed region
 * and paints the rest in the scene's order. PortLinking's hit test and drop handling read the
 * frames stored here.
 */
#include "UI/Wires/WireOverlay.h"

#include "Model/RouterStore.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Style/SystemColors.h"
#include "UI/Style/Theme.h"
#include "UI/Wires/NodeAnchors.h"
#include "UI/Wires/PortDragCoordinator.h"
#include "UI/Wires/PortIds.h"
#include "UI/Wires/PortLinking.h"
#include "UI/Wires/WireGeometry.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace {

using PortRef = PortLinking::PortRef;

// Null when the key has no rectangle; otherwise a pointer into the map.
const QRectF* rectOf(const std::map<QString, QRectF>& rects, const QString& key)
{
    auto it = rects.find(key);
    return it == rects.end() ? nullptr : &it->second;
}

// Strokes the curve with a 1.5 pen, then fills a dot of radius 2.2 at each end in the same colour.
void paintWire(QPainter& p, const WireOverlay::Wire& w)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(w.color, 1.5));
    p.drawPath(w.path);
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

// How far a wire's pixels reach beyond its curve: the end dots (2.2), or half the pen, and a pixel
// of antialiasing.
constexpr double wireReach = 3.2;
// Diameters of the ring round the armed port and of the ring round the port under the dragged
// pointer.
constexpr double armedRing = 16;
constexpr double targetRing = 14;

// The pixels a ring may touch: its radius, half its pen and a pixel of antialiasing.
QRect ringBounds(QPointF centre, double diameter)
{
    // Radius plus 1 for half the 2-point pen and 1 for antialiasing: the armed ring (16) gives r =
    // 10, a 20×20 box round the centre, rounded out to whole pixels.
    const double r = diameter / 2 + 2;
    return QRectF(centre - QPointF(r, r), centre + QPointF(r, r)).toAlignedRect();
}

void addChanged(
    QRegion& region, const std::optional<QPointF>& a, const std::optional<QPointF>& b, double diameter)
{
    // Equal positions, or both absent, need no repaint; otherwise both the old and the new ring
    // areas are invalidated.
    if (a == b)
        return;
    for (const auto& centre : { a, b })
        if (centre)
            region += ringBounds(*centre, diameter);
}

// The wires of one list that the other does not draw.
void addMissing(
    QRegion& region, const std::vector<WireOverlay::Wire>& from, const std::vector<WireOverlay::Wire>& in)
{
    // Wire equality compares ends and colour only, so a wire that merely changed colour counts as
    // missing from the other list.
    for (const auto& w : from)
        if (std::ranges::find(in, w) == in.end())
            region += w.bounds;
}

}

WireOverlay::Wire WireOverlay::Wire::between(QPointF from, QPointF to, const QColor& color)
{
    Wire w { from, to, color, WireGeometry::wire(from, to), {} };
    // The curve lies within its control points.
    w.bounds
        = w.path.controlPointRect().adjusted(-wireReach, -wireReach, wireReach, wireReach).toAlignedRect();
    return w;
}

WireOverlay::WireOverlay(CanvasView& canvas, QWidget* parent)
    : QWidget(parent)
    , canvas_(canvas)
{
    // Mouse events pass to the widgets beneath, and no background is filled, so the content shows
    // between wires.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Any of these three changes rebuilds the scene.
    connect(canvas_.portDrag(), &PortDragCoordinator::changed, this, &WireOverlay::refresh);
    connect(canvas_.anchors(), &NodeAnchors::changed, this, &WireOverlay::refresh);
    connect(&canvas_.store(), &RouterStore::configsChanged, this, &WireOverlay::refresh);
}

void WireOverlay::refresh()
{
    // Card rectangles are resolved in the parent widget's coordinates.
    rebuild(canvas_.anchors()->resolve(parentWidget()));
}

void WireOverlay::rebuild(std::map<QString, QRectF> cards)
{
    // With no config every frame and card rectangle is cleared and the scene becomes empty.
    const auto cfg = canvas_.store().config(canvas_.configID());
    cards_ = std::move(cards);
    // Must run before compose, which places the target ring through hitPort, and hitPort reads the
    // frames just written.
    storeGeometry(cfg ? &*cfg : nullptr, cards_);
    Scene next = cfg ? compose(*cfg, cards_) : Scene {};
    // The difference is taken against the old scene before it is replaced, so vanished wires get
    // repainted away.
    update(difference(scene_, next));
    scene_ = std::move(next);
}

QRegion WireOverlay::difference(const Scene& a, const Scene& b)
{
    QRegion region;
    // Each list is compared both ways: wires gone from the old scene and wires new in the next
    // both mark their bounds.
    addMissing(region, a.links, b.links);
    addMissing(region, b.links, a.links);
    addMissing(region, a.routes, b.routes);
    addMissing(region, b.routes, a.routes);
    if (a.preview != b.preview)
        for (const auto& w : { a.preview, b.preview })
            if (w)
                region += w->bounds;
    addChanged(region, a.armedRing, b.armedRing, armedRing);
    addChanged(region, a.targetRing, b.targetRing, targetRing);
    return region;
}

void WireOverlay::paintEvent(QPaintEvent* event)
{
    // A card that moved repaints only where it was and where it is; the wires elsewhere follow it
    // on a whole repaint.
    auto cards = canvas_.anchors()->resolve(parentWidget());
    // Card rectangles are compared directly because a card can move without any of the signals
    // connected in the constructor.
    if (cards != cards_) {
        rebuild(std::move(cards));
        // When this paint covers less than the visible area, a full update follows so wires
        // outside it catch up.
        if (!event->rect().contains(visibleRegion().boundingRect()))
            update();
    }

    // Only what crosses the exposed area, in painting order; often nothing (a meter under no wire).
    const QRegion& exposed = event->region();
    const auto shown = [&](const Wire& w) {
        // A cheap box test first; only wires whose bounds meet the exposed region get the exact
        // path test below.
        if (!exposed.intersects(w.bounds))
            return false;
        // The box of a long curve takes in much that the curve never crosses.
        return std::ranges::any_of(exposed, [&](const QRect& r) {
            return r.intersects(w.bounds)
                && w.path.intersects(QRectF(r).adjusted(-wireReach, -wireReach, wireReach, wireReach));
        });
    };
    std::vector<const Wire*> links, routes;
    for (const auto& w : scene_.links)
        if (shown(w))
            links.push_back(&w);
    for (const auto& w : scene_.routes)
        if (shown(w))
            routes.push_back(&w);
    const bool preview = scene_.preview && shown(*scene_.preview);
    const bool armed = scene_.armedRing && exposed.intersects(ringBounds(*scene_.armedRing, armedRing));
    const bool target = scene_.targetRing && exposed.intersects(ringBounds(*scene_.targetRing, targetRing));
    // With nothing to draw no painter is created.
    if (links.empty() && routes.empty() && !preview && !armed && !target)
        return;

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (const Wire* w : links)
        paintWire(p, *w);
    if (armed)
        paintRing(p, *scene_.armedRing, armedRing);
    if (preview)
        paintWire(p, *scene_.preview);
    if (target)
        paintRing(p, *scene_.targetRing, targetRing);
    for (const Wire* w : routes)
        paintWire(p, *w);
}

void WireOverlay::storeGeometry(const VirtualDeviceConfig* cfg, const std::map<QString, QRectF>& cards)
{
    std::map<QString, QRectF> frames;
    std::map<QString, QRectF> pairsAndMonitors;
    if (cfg) {
        // Each source gets frames for channels 0 and 1; sources, pairs and monitors whose cards
        // did not resolve get no frames.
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
    // Both maps are replaced whole, so frames of cards that vanished stop taking hits.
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
    // An origin id that fails to parse leaves nothing faded.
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
                // Colour priority: the dragged channel's wires at 0.1 white, then disabled sources
                // at 0.12 white, else the accent at 0.7.
                const bool disabled
                    = std::ranges::find(cfg.disabledSources, link.key) != cfg.disabledSources.end();
                const QColor color = fromDragged ? Theme::white(0.1)
                    : disabled                   ? Theme::white(0.12)
                                                 : Theme::withOpacity(Theme::accent(), 0.7);
                scene.links.push_back(Wire::between(
                    WireGeometry::sourceOutput(*src, link.side()), WireGeometry::pairInput(*p, s), color));
            }
        }
    }

    if (drag.armed())
        if (const QRectF* f = rectOf(drag.frames, *drag.armed()))
            scene.armedRing = f->center();

    if (drag.origin()) {
        // The preview runs from the origin's frame centre to the pointer and exists only while the
        // origin has a frame; the target ring may sit on the origin itself.
        if (const QRectF* f = rectOf(drag.frames, *drag.origin())) {
            const QColor color = drag.moveMode() ? Theme::withOpacity(SystemColors::orange(), 0.95)
                                                 : Theme::withOpacity(Theme::accent(), 0.9);
            scene.preview = Wire::between(f->center(), drag.point(), color);
            if (const auto hit = canvas_.linking()->hitPort(drag.point()))
                scene.targetRing = hit->second.center();
        }
    }

    // Two flat channels per pair; flat channel f belongs to pair f / 2, side f % 2. With 3 pairs
    // there are 6 channels and f = 5 routes from pair 2, right side; -1 and channels past the last
    // pair draw no route.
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
            // A route fades while the monitor input side it feeds is being dragged; otherwise
            // enabled monitors use the accent and disabled ones a faint white.
            const bool fromDragged = isDragged(PortRef::Kind::monitorIn,
                [&](const PortRef& d) { return d.id == monitor.id && d.channel == side; });
            const QColor color = fromDragged ? Theme::white(0.1)
                : monitor.enabled            ? Theme::withOpacity(Theme::accent(), 0.75)
                                             : Theme::white(0.15);
            scene.routes.push_back(Wire::between(
                WireGeometry::pairOutput(*p, int(f % 2)), WireGeometry::monitorInput(*m, side), color));
        }
    }
    return scene;
}
