/*
 * Keeps the middle column's pair cards in step with the device config and feeds them levels. sync
 * walks the pairs in order and reuses or creates each card under a "pair:" anchor key. It fills
 * each card's inputs with callbacks into the store, then lets the card stack order the cards and
 * delete the ones no longer present. updateLevels relies on the stack's order matching the pairs'
 * order, so pair i's card takes flat channels 2i and 2i+1. The menu actions capture ids by value
 * and the store by reference, and act on the store only when chosen.
 */
#include "UI/Cards/ChannelsColumn.h"

#include "Model/RouterStore.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Cards/CardStack.h"
#include "UI/Cards/EmptyHint.h"
#include "UI/Cards/MonitorsColumn.h"
#include "UI/Cards/PairCard.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {
QString uuidText(const Uuid& id) { return QString::fromStdString(id.string()); }
// The key under which a card is found again on later syncs and registered with the canvas anchors.
QString anchorOf(const Uuid& pairID) { return "pair:" + uuidText(pairID); }
}

ChannelsColumn::ChannelsColumn(CanvasView& canvas, QWidget* parent)
    : QWidget(parent)
    , canvas_(canvas)
    , stack_(new QVBoxLayout(this))
    , cards_(std::make_unique<CardStack>(stack_, canvas.anchors()))
    , hint_(new EmptyHint(QStringLiteral("没有输出声道，点右上角 + 添加"), this))
{
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(14);
    stack_->addWidget(hint_);
    hint_->hide();
}

ChannelsColumn::~ChannelsColumn() = default;

void ChannelsColumn::sync(const VirtualDeviceConfig& cfg)
{
    RouterStore& store = canvas_.store();
    const Uuid id = cfg.id;
    // Read once per sync, so every pair takes its levels from the same list.
    const auto levels = canvas_.levels();
    std::vector<QString> order;
    for (size_t i = 0; i < cfg.pairs.size(); ++i) {
        const ChannelPair& pair = cfg.pairs[i];
        const Uuid pairID = pair.id;
        order.push_back(anchorOf(pairID));
        // Cards under a pair key are created only below, as PairCards, which is what the static
        // cast relies on.
        auto* card = static_cast<PairCard*>(cards_->find(order.back()));
        if (!card) {
            card = new PairCard(canvas_.portDrag(), uuidText(pairID), this);
            cards_->add(order.back(), card);
        }
        PairCard::Inputs in;
        in.index = int(i);
        in.pair = pair;
        in.sources = store.availableSources();
        // Example: the pair at index 1 reads flat levels 2 and 3.
        in.levels = pairLevels(levels, i);
        // Adding and removing a whole source are the same toggle.
        const auto toggle = [&store, id, pairID](const std::string& key) { store.toggleSource(id, pairID, key); };
        in.onAddSource = toggle;
        in.onRemoveSource = toggle;
        in.onRemovePair = [&store, id, pairID] { store.removePair(id, pairID); };
        in.menuInL = pairInMenu(store, cfg, pair, 0);
        in.menuInR = pairInMenu(store, cfg, pair, 1);
        in.menuOut = pairOutMenu(store, cfg, pair);
        card->setInputs(std::move(in));
    }

    // Only now are cards of removed pairs taken away, after kept and new cards have their inputs.
    cards_->arrange(order);
    // The hint shows only when the device has no pairs.
    hint_->setVisible(cards_->empty());
}

void ChannelsColumn::updateLevels()
{
    const auto levels = canvas_.levels();
    const auto list = cards();
    // Card i is pair i only because cards() follows the order set by the last sync.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->setLevels(pairLevels(levels, i));
}

PairCard* ChannelsColumn::card(const Uuid& pairID) const
{
    return static_cast<PairCard*>(cards_->find(anchorOf(pairID)));
}

std::vector<PairCard*> ChannelsColumn::cards() const
{
    std::vector<PairCard*> list;
    for (QWidget* card : cards_->cards())
        list.push_back(static_cast<PairCard*>(card));
    return list;
}

std::array<float, 2> ChannelsColumn::pairLevels(const std::vector<float>& levels, size_t index)
{
    // Missing channels read as silence: with 3 levels, pair 1 gets levels[2] and 0.
    const auto at = [&](size_t k) { return k < levels.size() ? levels[k] : 0.0f; };
    return { at(2 * index), at(2 * index + 1) };
}

std::vector<PortDot::MenuEntry> ChannelsColumn::pairInMenu(
    RouterStore& store, const VirtualDeviceConfig& cfg, const ChannelPair& pair, int channel)
{
    // Channel 0 is the pair's left input; any other value selects the right.
    const auto& links = channel == 0 ? pair.linksL : pair.linksR;
    const Uuid id = cfg.id;
    const Uuid pairID = pair.id;
    std::vector<PortDot::MenuEntry> items;
    for (const auto& key : cfg.allSourceKeys()) {
        const QString name = QString::fromStdString(store.displayName(key));
        for (int sourceChannel : { 0, 1 }) {
            // A tick marks a source channel already linked to this side; either way the entry
            // calls toggleLink for it.
            const bool linked = std::ranges::find(links, ChannelLink { key, sourceChannel }) != links.end();
            items.emplace_back((linked ? QStringLiteral("✓ ") : QString()) + name + " "
                    + (sourceChannel == 0 ? QStringLiteral("左") : QStringLiteral("右")),
                [&store, id, pairID, channel, key, sourceChannel] {
                    store.toggleLink(id, pairID, channel, key, sourceChannel);
                });
        }
    }
    // Clearing is offered only when the side has at least one link.
    if (!links.empty())
        items.emplace_back(QStringLiteral("清空这一路"), [&store, id, pairID, channel] {
            store.clearChannel(id, pairID, channel);
        });
    return items;
}

std::vector<PortDot::MenuEntry> ChannelsColumn::pairOutMenu(
    RouterStore& store, const VirtualDeviceConfig& cfg, const ChannelPair& pair)
{
    // The pair's position in the config, not its card, decides which flat channels it sends.
    const auto found = std::ranges::find_if(cfg.pairs, [&](const ChannelPair& p) { return p.id == pair.id; });
    std::vector<PortDot::MenuEntry> items;
    if (found == cfg.pairs.end())
        return items;
    const int k = int(found - cfg.pairs.begin());
    const Uuid id = cfg.id;
    for (const auto& m : cfg.monitors) {
        const QString name = MonitorsColumn::deviceName(store, m.deviceUID);
        const Uuid monitorID = m.id;
        // Example: the third pair (k = 2) sends flat channel 4 to the monitor's left and 5 to its
        // right.
        items.emplace_back(QStringLiteral("接到 ") + name + QStringLiteral(" 左声道"),
            [&store, id, monitorID, k] { store.setMonitorSource(id, monitorID, 0, 2 * k); });
        items.emplace_back(QStringLiteral("接到 ") + name + QStringLiteral(" 右声道"),
            [&store, id, monitorID, k] { store.setMonitorSource(id, monitorID, 1, 2 * k + 1); });
    }
    return items;
}
