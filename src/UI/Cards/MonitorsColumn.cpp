/*
 * Keeps the column of monitor cards in step with one device config. sync walks the config's
 * monitors in order, reuses or creates a card under the anchor "mon:" plus the monitor id, and
 * fills its inputs with actions that call the store. It then hands the anchor order to the card
 * stack and records the ids in that same order. updateLevels relies on that order to pair each
 * card with its id on meter ticks. Levels come from the store's map by device config id, then
 * monitor id, with two zeros as fallback.
 */
#include "UI/Cards/MonitorsColumn.h"

#include "Audio/AudioSystem.h"
#include "Model/RouterStore.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Cards/CardStack.h"
#include "UI/Cards/EmptyHint.h"
#include "UI/Cards/MonitorCard.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {
QString monitorAnchor(const Uuid& monitorID) { return "mon:" + QString::fromStdString(monitorID.string()); }
}

MonitorsColumn::MonitorsColumn(CanvasView& canvas, QWidget* parent)
    : QWidget(parent)
    , canvas_(canvas)
    , stack_(new QVBoxLayout(this))
    , cards_(std::make_unique<CardStack>(stack_, canvas.anchors()))
    , hint_(new EmptyHint(QStringLiteral("用右上角 + 添加一个输出设备"), this))
{
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(12);
    stack_->addWidget(hint_);
    hint_->hide();
}

MonitorsColumn::~MonitorsColumn() = default;

// The first listed device with the UID wins. A UID of one of the program's own devices falls
// through to the disconnected label even when it is listed.
QString MonitorsColumn::deviceName(const RouterStore& store, const std::string& uid)
{
    // A monitor on one of the program's own devices plays nothing: it shows as gone.
    for (const auto& d : store.devices())
        if (d.uid == uid && !AudioSystem::isOwnDevice(uid))
            return QString::fromStdString(d.name);
    return QStringLiteral("已断开的设备");
}

std::vector<float> MonitorsColumn::levelsOf(const Uuid& monitorID) const
{
    // Two-level lookup, first by this canvas's config id and then by monitor id. A miss at either
    // level gives silence on both sides.
    const auto& all = canvas_.store().monitorLevels();
    const auto device = all.find(canvas_.configID());
    if (device == all.end())
        return { 0, 0 };
    const auto monitor = device->second.find(monitorID);
    return monitor == device->second.end() ? std::vector<float> { 0, 0 } : monitor->second;
}

void MonitorsColumn::sync(const VirtualDeviceConfig& cfg)
{
    RouterStore& store = canvas_.store();
    const Uuid id = cfg.id;
    // Asked once per sync, so every card gets the same flag.
    const bool allowed = store.monitorAllowed(id);
    std::vector<QString> order;
    std::vector<Uuid> ids;
    for (const MonitorConfig& m : cfg.monitors) {
        const Uuid monitorID = m.id;
        // A monitor id seen earlier in cfg.monitors is skipped, so order and ids each hold it once
        // and stay the same length.
        if (std::ranges::find(ids, monitorID) != ids.end())
            continue; // one card per identity
        ids.push_back(monitorID);
        order.push_back(monitorAnchor(monitorID));
        // Every card this column adds to its stack is a MonitorCard, which this cast relies on.
        auto* card = static_cast<MonitorCard*>(cards_->find(order.back()));
        if (!card) {
            card = new MonitorCard(canvas_.portDrag(), QString::fromStdString(monitorID.string()), this);
            cards_->add(order.back(), card);
        }
        MonitorCard::Inputs in;
        in.name = deviceName(store, m.deviceUID);
        in.isOn = m.enabled;
        in.levels = levelsOf(monitorID);
        in.volume = m.volume;
        in.leftSource = int(m.leftSource);
        in.rightSource = int(m.rightSource);
        // Two channels per pair. For example, 3 pairs give 6 routing choices in each side's menu.
        in.channelCount = int(2 * cfg.pairs.size());
        // The actions hold the store by reference and both ids by value; they reach the store only
        // when the user acts on the card.
        in.onToggle = [&store, id, monitorID] { store.toggleMonitor(id, monitorID); };
        in.onVolume = [&store, id, monitorID](double v) { store.setMonitorVolume(id, monitorID, v); };
        in.onRemove = [&store, id, monitorID] { store.removeMonitor(id, monitorID); };
        in.onRoute = [&store, id, monitorID](int side, int source) {
            store.setMonitorSource(id, monitorID, side, source);
        };
        in.allowed = allowed;
        card->setInputs(std::move(in));
    }

    // The stack receives the anchors of this sync in config order. ids_ is replaced right after,
    // so ids_[i] belongs to the card at position i.
    cards_->arrange(order);
    ids_ = std::move(ids);
    // The hint shows only when no card remains after arranging.
    hint_->setVisible(cards_->empty());
}

void MonitorsColumn::updateLevels()
{
    const auto list = cards();
    // Indexes ids_ by card position, so the stack must list its cards in the order the last sync
    // arranged.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->setLevels(levelsOf(ids_[i]));
}

MonitorCard* MonitorsColumn::card(const Uuid& monitorID) const
{
    return static_cast<MonitorCard*>(cards_->find(monitorAnchor(monitorID)));
}

std::vector<MonitorCard*> MonitorsColumn::cards() const
{
    std::vector<MonitorCard*> list;
    for (QWidget* card : cards_->cards())
        list.push_back(static_cast<MonitorCard*>(card));
    return list;
}

std::vector<MenuItem> MonitorsColumn::monitorsMenu(RouterStore& store, const VirtualDeviceConfig& cfg)
{
    std::vector<MenuItem> items;
    const Uuid id = cfg.id;
    // Candidates already used by a monitor of this config are left out, so the menu may come back
    // empty.
    for (const auto& device : store.monitorCandidates()) {
        const bool taken = std::ranges::any_of(
            cfg.monitors, [&](const MonitorConfig& m) { return m.deviceUID == device.uid; });
        if (taken)
            continue;
        // The UID is copied into the action so it outlives this loop.
        const std::string uid = device.uid;
        items.push_back(MenuItem::button(
            QString::fromStdString(device.name), [&store, id, uid] { store.addMonitor(id, uid); }));
    }
    return items;
}
