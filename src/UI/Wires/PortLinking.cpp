/*
 * Reads port ids back into PortRef values, finds the port under a point among the frames held by
 * the drag coordinator, and turns drops and clicks into store edits. handleDrop and handlePortTap
 * each fetch the current config and parse the ports involved, then hand off to connect,
 * dropOnNothing or disconnectListener, which check the config before sending one store call. The
 * wire overlay's geometry pass writes the frames and card rectangles they test against, and the
 * coordinator's armed port carries a two-click link from the first click to the second.
 */
#include "UI/Wires/PortLinking.h"

#include "Model/RouterStore.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Wires/PortDragCoordinator.h"

#include <QLineF>
#include <QRegularExpression>

#include <algorithm>

namespace {

using PortRef = PortLinking::PortRef;
using Kind = PortRef::Kind;

// Linear search by id; null when no pair has it, otherwise a pointer into cfg.pairs.
const ChannelPair* findPair(const VirtualDeviceConfig& cfg, const Uuid& id)
{
    auto it = std::ranges::find_if(cfg.pairs, [&](const ChannelPair& p) { return p.id == id; });
    return it == cfg.pairs.end() ? nullptr : &*it;
}

const MonitorConfig* findMonitor(const VirtualDeviceConfig& cfg, const Uuid& id)
{
    auto it = std::ranges::find_if(cfg.monitors, [&](const MonitorConfig& m) { return m.id == id; });
    return it == cfg.monitors.end() ? nullptr : &*it;
}

// Pair k, side s is the device's flat channel 2k + s; none when the pair is gone.
std::optional<int> flatChannel(const VirtualDeviceConfig& cfg, const Uuid& pairID, int side)
{
    const ChannelPair* pair = findPair(cfg, pairID);
    if (!pair)
        return std::nullopt;
    // The pointer difference is the pair's index: the third pair (index 2), right side (1) gives
    // flat channel 5.
    return 2 * int(pair - cfg.pairs.data()) + side;
}

int64_t monitorSide(const MonitorConfig& m, int side)
{
    return side == 0 ? m.leftSource : m.rightSource;
}

bool contains(const std::vector<std::string>& keys, const std::string& key)
{
    return std::ranges::find(keys, key) != keys.end();
}

}

PortLinking::PortLinking(CanvasView& canvas, QObject* parent)
    : QObject(parent)
    , canvas_(canvas)
{
}

// Splits on the first and last colon: "srcOut:a:b:1" gives a source with key "a:b" and channel 1,
// while "pairIn:x" has only one colon and fails.
std::optional<PortRef> PortLinking::parsePort(const QString& id)
{
    const qsizetype first = id.indexOf(':');
    const qsizetype last = id.lastIndexOf(':');
    if (first < 0 || first == last)
        return std::nullopt; // fewer than three parts
    // The side must both match this pattern and convert with toInt, which fails on values beyond
    // int; a sign is allowed, so "-1" parses.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString sideText = id.mid(last + 1);
    bool ok = false;
    const int channel = sideText.toInt(&ok, 10);
    if (!decimal.match(sideText).hasMatch() || !ok)
        return std::nullopt;

    const QString kind = id.left(first);
    const std::string middle = id.mid(first + 1, last - first - 1).toStdString();
    PortRef ref;
    ref.channel = channel;
    if (kind == QLatin1String("srcOut")) {
        ref.kind = Kind::source;
        ref.key = middle;
        return ref;
    }
    if (kind == QLatin1String("pairIn"))
        ref.kind = Kind::pairIn;
    else if (kind == QLatin1String("pairOut"))
        ref.kind = Kind::pairOut;
    else if (kind == QLatin1String("monIn"))
        ref.kind = Kind::monitorIn;
    else
        return std::nullopt;
    const auto uuid = Uuid::parse(middle);
    if (!uuid)
        return std::nullopt;
    ref.id = *uuid;
    return ref;
}

std::optional<PortLinking::Hit> PortLinking::hitPort(QPointF point) const
{
    // The grown frames of one card's ports overlap; the nearest centre decides between them.
    std::optional<Hit> best;
    double bestDistance = 0;
    for (const auto& [id, frame] : canvas_.portDrag()->frames) {
        if (!frame.adjusted(-hitMargin, -hitMargin, hitMargin, hitMargin).contains(point))
            continue;
        const double distance = QLineF(frame.center(), point).length();
        // Only a strictly smaller distance replaces the best, so on a tie the frame earlier in key
        // order wins; with the point in two grown frames at distances 5 and 9, the one at 5 is the
        // hit.
        if (!best || distance < bestDistance) {
            best = Hit { id, frame };
            bestDistance = distance;
        }
    }
    return best;
}

bool PortLinking::connect(const PortRef& a, const PortRef& b, const VirtualDeviceConfig& cfg)
{
    // Yields the two ports in (from, to) order whichever argument holds which, or nothing when
    // their kinds do not form that link.
    const auto ordered = [&](Kind from, Kind to) -> std::optional<std::pair<const PortRef*, const PortRef*>> {
        if (a.kind == from && b.kind == to)
            return std::pair { &a, &b };
        if (b.kind == from && a.kind == to)
            return std::pair { &b, &a };
        return std::nullopt;
    };
    RouterStore& store = canvas_.store();

    if (const auto link = ordered(Kind::source, Kind::pairIn)) {
        const auto& [source, input] = *link;
        // A pair that vanished since the ids were drawn takes no edit.
        const ChannelPair* pair = findPair(cfg, input->id);
        if (!pair)
            return false;
        const auto& side = input->channel == 0 ? pair->linksL : pair->linksR;
        // Returns false for a link already present, so toggleLink is sent only for a link the pair
        // lacks.
        if (std::ranges::find(side, ChannelLink { source->key, source->channel }) != side.end())
            return false;
        store.toggleLink(cfg.id, input->id, input->channel, source->key, source->channel);
        return true;
    }
    if (const auto route = ordered(Kind::pairOut, Kind::monitorIn)) {
        const auto& [output, input] = *route;
        const auto flat = flatChannel(cfg, output->id, output->channel);
        const MonitorConfig* monitor = findMonitor(cfg, input->id);
        // Both ends must still exist, and a monitor side already fed from this flat channel takes
        // no edit.
        if (!flat || !monitor || monitorSide(*monitor, input->channel) == *flat)
            return false;
        store.setMonitorSource(cfg.id, input->id, input->channel, *flat);
        return true;
    }
    return false;
}

void PortLinking::handleDrop(const QString& origin, QPointF point, bool move)
{
    // Cases in order: no config or an unparsable origin does nothing, no port hit goes to
    // dropOnNothing, a drop back on the origin is ignored, a move from a source onto a pair input
    // relocates the link, and everything else goes to connect.
    const auto cfg = canvas_.store().config(canvas_.configID());
    if (!cfg)
        return;
    const auto hit = hitPort(point);
    const auto from = parsePort(origin);
    if (!from)
        return;
    if (!hit) {
        dropOnNothing(*from, point, *cfg);
        return;
    }
    if (hit->first == origin)
        return;
    const auto to = parsePort(hit->first);
    if (!to)
        return;
    // Move mode only changes the outcome for a source dropped on a pair input; any other pair of
    // kinds falls through to connect.
    if (move && from->kind == Kind::source && to->kind == Kind::pairIn) {
        // Moving onto a pair that is gone would take the link out of every pair and put it nowhere.
        if (findPair(*cfg, to->id))
            canvas_.store().moveSourceLink(cfg->id, from->key, from->channel, to->id, to->channel);
        return;
    }
    connect(*from, *to, *cfg);
}

// By kind of origin: a source dropped inside a pair card joins that pair, a monitor input is
// unrouted, a pair output unplugs its first listener, a pair input does nothing.
void PortLinking::dropOnNothing(const PortRef& origin, QPointF point, const VirtualDeviceConfig& cfg)
{
    RouterStore& store = canvas_.store();
    switch (origin.kind) {
    case Kind::source: {
        static const QString prefix = QStringLiteral("pair:");
        // Only keys with the pair prefix are tried, and the first card containing the point ends
        // the search even when no edit follows.
        for (const auto& [key, rect] : canvas_.portDrag()->cards) {
            if (!key.startsWith(prefix) || !rect.contains(point))
                continue;
            const auto id = Uuid::parse(key.mid(prefix.size()).toStdString());
            const ChannelPair* pair = id ? findPair(cfg, *id) : nullptr;
            // toggleSource is sent only when the pair does not list the source yet, so this drop
            // never removes it.
            if (pair && !contains(pair->sourceKeys(), origin.key))
                store.toggleSource(cfg.id, pair->id, origin.key);
            return;
        }
        return;
    }
    case Kind::monitorIn:
        if (findMonitor(cfg, origin.id))
            store.setMonitorSource(cfg.id, origin.id, origin.channel, -1);
        return;
    case Kind::pairOut:
        if (const auto flat = flatChannel(cfg, origin.id, origin.channel))
            disconnectListener(*flat, cfg);
        return;
    case Kind::pairIn:
        return;
    }
}

bool PortLinking::disconnectListener(int flat, const VirtualDeviceConfig& cfg)
{
    for (const auto& m : cfg.monitors) {
        if (m.leftSource != flat && m.rightSource != flat)
            continue;
        // When a monitor listens on both sides, the left side (0) is cleared and the right keeps
        // the channel.
        canvas_.store().setMonitorSource(cfg.id, m.id, m.leftSource == flat ? 0 : 1, -1);
        return true;
    }
    return false;
}

void PortLinking::handlePortTap(const QString& port)
{
    const auto clicked = parsePort(port);
    if (!clicked)
        return;
    const auto cfg = canvas_.store().config(canvas_.configID());
    if (!cfg)
        return;
    PortDragCoordinator& drag = *canvas_.portDrag();
    RouterStore& store = canvas_.store();

    // The second click of a two-click link: whatever it does, it disarms.
    if (const auto armed = drag.armed()) {
        if (*armed != port) {
            if (const auto first = parsePort(*armed))
                connect(*first, *clicked, *cfg);
        }
        drag.setArmed(std::nullopt);
        return;
    }

    const auto arm = [&] { drag.setArmed(port); };
    switch (clicked->kind) {
    case Kind::source: {
        // A source in exactly one pair leaves it; otherwise the click waits for a pair input.
        std::vector<const ChannelPair*> holding;
        for (const auto& p : cfg->pairs)
            if (contains(p.sourceKeys(), clicked->key))
                holding.push_back(&p);
        if (holding.size() == 1)
            store.toggleSource(cfg->id, holding.front()->id, clicked->key);
        else
            arm();
        return;
    }
    case Kind::pairIn: {
        const ChannelPair* pair = findPair(*cfg, clicked->id);
        // A pair gone from the config yields no keys and so arms, as a pair with several sources
        // does.
        const auto keys = pair ? pair->sourceKeys() : std::vector<std::string> {};
        if (keys.size() == 1)
            store.toggleSource(cfg->id, pair->id, keys.front());
        else
            arm();
        return;
    }
    case Kind::pairOut: {
        const auto flat = flatChannel(*cfg, clicked->id, clicked->channel);
        // Arms only when the pair exists and no monitor listens to this output; for a removed pair
        // nothing happens.
        if (flat && !disconnectListener(*flat, *cfg))
            arm();
        return;
    }
    case Kind::monitorIn: {
        // Toggles between not routed and the first pair's matching side; never armed.
        const MonitorConfig* monitor = findMonitor(*cfg, clicked->id);
        if (!monitor)
            return;
        // An unrouted side gets the flat channel equal to its own side: an unrouted right side (1)
        // is fed from the first pair's right output, flat channel 1.
        const int source = monitorSide(*monitor, clicked->channel) < 0 ? clicked->channel : -1;
        store.setMonitorSource(cfg->id, clicked->id, clicked->channel, source);
        return;
    }
    }
}
