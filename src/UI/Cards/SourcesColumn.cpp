/*
 * Keeps the left canvas column in step with one device. `sync` turns `sourceItems` into cards,
 * reusing or creating a SourceCard under the anchor "src:"+key in the CardStack, then refills the
 * fixed pool of suggestion buttons, and finally shows the hint only when no card is left. The card
 * and menu callbacks built here capture the store by reference and the device id, pair id and key
 * by value, so they act on the store's current state rather than on the config they were built
 * from. The static menu builders turn the device's channel pairs into per-pair entries.
 */
#include "UI/Cards/SourcesColumn.h"

#include "Audio/AudioSystem.h"
#include "Model/RouterStore.h"
#include "Model/SourceKey.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Cards/CardStack.h"
#include "UI/Cards/EmptyHint.h"
#include "UI/Cards/SourceCard.h"
#include "UI/Cards/SourceItem.h"
#include "UI/Cards/SuggestionButton.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {

bool listed(const std::vector<std::string>& list, const std::string& key)
{
    return std::ranges::find(list, key) != list.end();
}

// The anchor a source card is filed under in the stack; `syncCards` and `card` must build it the
// same way.
QString anchorOf(const std::string& key) { return "src:" + QString::fromStdString(key); }

// Pair index 0 reads channels 1 & 2, and index 1 reads channels 3 & 4.
QString pairTitle(size_t index) { return QStringLiteral("声道 %1 & %2").arg(2 * index + 1).arg(2 * index + 2); }

}

SourcesColumn::SourcesColumn(CanvasView& canvas, QWidget* parent)
    : QWidget(parent)
    , canvas_(canvas)
    , stack_(new QVBoxLayout(this))
    , cards_(std::make_unique<CardStack>(stack_, canvas.anchors()))
    , hint_(new EmptyHint(QStringLiteral("用右上角 + 添加来源"), this))
{
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(12);
    // The suggestion buttons are created once, hidden, and reused; later syncs only rename them
    // and show or hide them.
    for (int i = 0; i < maxSuggestions; ++i) {
        auto* button = new SuggestionButton({}, this);
        button->hide();
        // The slot index is captured, not the key, so a click reads whichever key the most recent
        // `syncSuggestions` put in that slot. The size check ignores a slot that no longer has a
        // key.
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            // A copy: the store's publication refills the suggestions during the call.
            if (size_t(i) < suggestedKeys_.size())
                canvas_.store().addSource(canvas_.configID(), std::string(suggestedKeys_[size_t(i)]));
        });
        suggestions_.push_back(button);
        stack_->addWidget(button);
    }
    stack_->addWidget(hint_);
    hint_->hide();
}

SourcesColumn::~SourcesColumn() = default;

void SourcesColumn::sync(const VirtualDeviceConfig& cfg)
{
    // Cards come first because the hint below depends on the card count after this sync.
    syncCards(cfg);
    syncSuggestions(cfg);
    hint_->setVisible(cards_->empty());
}

void SourcesColumn::syncCards(const VirtualDeviceConfig& cfg)
{
    RouterStore& store = canvas_.store();
    const Uuid id = cfg.id;
    // Gain sliders are enabled on all cards or on none, depending on whether the device routes
    // through the mixer.
    const bool mixer = store.usesMixer(id);
    std::vector<QString> order;
    for (const SourceItem& item : sourceItems(store, cfg)) {
        const std::string key = item.key;
        order.push_back(anchorOf(key));
        // The cast relies on this method being the only one that files widgets under "src:"
        // anchors, each of them a SourceCard.
        auto* card = static_cast<SourceCard*>(cards_->find(order.back()));
        if (!card) {
            // A new card's output dot is named "srcOut:"+key, which is separate from the card's
            // own anchor.
            card = new SourceCard(canvas_.portDrag(), "srcOut:" + QString::fromStdString(key), this);
            cards_->add(order.back(), card);
        }
        SourceCard::Inputs in;
        in.title = item.title;
        in.subtitle = item.subtitle;
        in.icon = item.icon;
        in.isActive = item.isActive;
        // A source counts as on unless its key is listed in `disabledSources`.
        in.isOn = !listed(cfg.disabledSources, key);
        in.systemBound = key == SourceKey::systemGlobal;
        // The callbacks outlive this call, so they hold copies of id and key and never refer to
        // `cfg`.
        in.onToggle = [&store, id, key] { store.toggleSourceEnabled(id, key); };
        in.onRemove = [&store, id, key] { store.removeSource(id, key); };
        in.portMenu = sourcePortMenu(store, cfg, key);
        in.gain = store.sourceGain(id, key);
        in.gainEnabled = mixer;
        in.onGain = [&store, id, key](double g) {
            store.setSourceGain(id, key, g);
            // The whole-system source's volume is the machine's output volume.
            if (key == SourceKey::systemGlobal) {
                store.setSystemVolume(float(g));
                AudioSystem::setSystemOutputVolume(float(g));
            }
        };
        CanvasView* canvas = &canvas_;
        in.onGainInfo = [canvas] { canvas->showGainInfo(); };
        card->setInputs(std::move(in));
    }

    // The stack receives the anchors in `sourceItems` order. Nothing earlier in this method
    // removes a card, so cards of keys that are gone must leave here.
    cards_->arrange(order);
}

void SourcesColumn::syncSuggestions(const VirtualDeviceConfig& cfg)
{
    // Slot i always matches `suggestedKeys_[i]`, because each button is named at index `size()`
    // just before its key is pushed.
    suggestedKeys_.clear();
    for (const auto& option : canvas_.store().availableSources()) {
        if (suggestedKeys_.size() == size_t(maxSuggestions))
            break;
        // Only playing apps that are not already sources qualify. For example, with five playing
        // apps of which one is already a source, the first three of the other four fill slots 0 to
        // 2.
        if (option.isPlaying && !listed(cfg.sources, option.key)) {
            suggestions_[suggestedKeys_.size()]->setName(QString::fromStdString(option.name));
            suggestedKeys_.push_back(option.key);
        }
    }
    // Buttons beyond the number of filled slots are hidden.
    for (size_t i = 0; i < suggestions_.size(); ++i)
        suggestions_[i]->setVisible(i < suggestedKeys_.size());
}

SourceCard* SourcesColumn::card(const std::string& key) const
{
    return static_cast<SourceCard*>(cards_->find(anchorOf(key)));
}

std::vector<SourceCard*> SourcesColumn::cards() const
{
    std::vector<SourceCard*> list;
    for (QWidget* card : cards_->cards())
        list.push_back(static_cast<SourceCard*>(card));
    return list;
}

std::vector<SuggestionButton*> SourcesColumn::suggestions() const
{
    // Returns only the filled, visible prefix of the pool.
    return { suggestions_.begin(), suggestions_.begin() + long(suggestedKeys_.size()) };
}

std::vector<PortDot::MenuEntry> SourcesColumn::sourcePortMenu(
    RouterStore& store, const VirtualDeviceConfig& cfg, const std::string& key)
{
    std::vector<PortDot::MenuEntry> items;
    for (size_t i = 0; i < cfg.pairs.size(); ++i) {
        const auto& pair = cfg.pairs[i];
        // A "✓ " prefix marks the pairs that already carry this source; for example, the second
        // pair reads "✓ " followed by the channels 3 & 4 title.
        const bool on = listed(pair.sourceKeys(), key);
        const Uuid id = cfg.id;
        const Uuid pairID = pair.id;
        items.emplace_back((on ? QStringLiteral("✓ ") : QString()) + pairTitle(i),
            [&store, id, pairID, key] { store.toggleSource(id, pairID, key); });
    }
    return items;
}

MenuItem SourcesColumn::sourceMenuEntry(
    RouterStore& store, const VirtualDeviceConfig& cfg, const std::string& key, const QString& title)
{
    const Uuid id = cfg.id;
    const bool added = listed(cfg.sources, key);
    // Symbol names: a checkmark where the source is present, a plus where it can be added.
    const auto mark = [](bool on) { return on ? QStringLiteral("checkmark") : QStringLiteral("plus"); };
    // With one pair, the entry is a single add or remove button. With several pairs, it becomes a
    // submenu with one entry per pair: toggle if the source is already on the device, or add it to
    // that pair if not.
    if (cfg.pairs.size() == 1) {
        if (added)
            return MenuItem::button(title, [&store, id, key] { store.removeSource(id, key); }, mark(true));
        return MenuItem::button(title, [&store, id, key] { store.addSource(id, key); }, mark(false));
    }
    std::vector<MenuItem> perPair;
    for (size_t i = 0; i < cfg.pairs.size(); ++i) {
        const Uuid pairID = cfg.pairs[i].id;
        const bool linked = listed(cfg.pairs[i].sourceKeys(), key);
        if (added)
            perPair.push_back(MenuItem::button(
                pairTitle(i), [&store, id, pairID, key] { store.toggleSource(id, pairID, key); }, mark(linked)));
        else
            perPair.push_back(MenuItem::button(
                pairTitle(i), [&store, id, pairID, key] { store.addSourceToPair(id, pairID, key); },
                mark(linked)));
    }
    // The submenu's own mark tells whether the source is on the device at all, independent of
    // individual pairs.
    return MenuItem::submenu(title, std::move(perPair), mark(added));
}

std::vector<MenuItem> SourcesColumn::sourcesMenu(RouterStore& store, const VirtualDeviceConfig& cfg)
{
    std::vector<MenuItem> items;
    items.push_back(MenuItem::header(QStringLiteral("应用程序")));
    const auto& offered = store.availableSources();
    // With no apps detected, a text line takes their place, and the system section still follows.
    if (offered.empty())
        items.push_back(MenuItem::textLine(QStringLiteral("没有检测到 App")));
    for (const auto& option : offered) {
        QString title = QString::fromStdString(option.name);
        if (option.isPlaying)
            title += QStringLiteral(" ▶");
        items.push_back(sourceMenuEntry(store, cfg, option.key, title));
    }
    items.push_back(MenuItem::header(QStringLiteral("系统")));
    items.push_back(sourceMenuEntry(store, cfg, SourceKey::systemGlobal, QStringLiteral("整个系统（Pass-Thru）")));
    items.push_back(MenuItem::header(QStringLiteral("输入设备")));
    // Input devices get no menu entry here, only a line whose text depends on whether the device
    // uses the mixer.
    items.push_back(MenuItem::textLine(store.usesMixer(cfg.id) ? QStringLiteral("麦克风 / 声卡输入")
                                                                : QStringLiteral("需要 BlackHole 混音路径，当前不可用")));
    return items;
}
