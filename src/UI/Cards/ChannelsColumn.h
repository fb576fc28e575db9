// The middle canvas column: one pair card per channel pair of the device, or a hint when it has
// none; the pair dots' menus (single source channels into a side, a pair into a monitor side) and
// the pair levels.
#pragma once

#include "Model/VirtualDeviceConfig.h"
#include "UI/Wires/PortDot.h"

#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class CanvasView;
class CardStack;
class EmptyHint;
class PairCard;
class QVBoxLayout;
class RouterStore;

class ChannelsColumn : public QWidget {
    Q_OBJECT
public:
    explicit ChannelsColumn(CanvasView& canvas, QWidget* parent = nullptr);
    ~ChannelsColumn() override;

    // Cards of pairs that stay are updated in place, the others come and go.
    void sync(const VirtualDeviceConfig& cfg);
    // A meter tick: the cards' levels only.
    void updateLevels();

    PairCard* card(const Uuid& pairID) const;
    std::vector<PairCard*> cards() const;
    EmptyHint* hint() const { return hint_; }

    // Pair i's (left, right) levels from the device's flat-channel levels; missing entries are 0.
    static std::array<float, 2> pairLevels(const std::vector<float>& levels, size_t index);
    // One input dot's menu: each source channel into that side, and clearing the side.
    static std::vector<PortDot::MenuEntry> pairInMenu(
        RouterStore& store, const VirtualDeviceConfig& cfg, const ChannelPair& pair, int channel);
    // Both output dots' menu: the pair into the left or right of each monitor.
    static std::vector<PortDot::MenuEntry> pairOutMenu(
        RouterStore& store, const VirtualDeviceConfig& cfg, const ChannelPair& pair);

private:
    CanvasView& canvas_;
    QVBoxLayout* stack_;
    std::unique_ptr<CardStack> cards_;
    EmptyHint* hint_;
};
