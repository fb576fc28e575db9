// The card of one stereo channel pair: its channel numbers, an add menu that puts whole sources on
// the pair or takes them off, the remove button, a meter row per side with the side's input and
// output dots, and a summary of what feeds the pair.
#pragma once

#include "Model/ChannelPair.h"
#include "Model/SourceOption.h"
#include "UI/Cards/NodeCard.h"
#include "UI/Controls/MenuItem.h"
#include "UI/Wires/PortDot.h"

#include <array>
#include <functional>
#include <vector>

class ChannelRow;
class ElidedLabel;
class MenuButton;
class PortDragCoordinator;
class SymbolButton;

class PairCard : public NodeCard {
    Q_OBJECT
public:
    struct Inputs {
        int index = 0;
        ChannelPair pair;
        std::vector<SourceOption> sources;
        std::array<float, 2> levels { 0, 0 };
        std::function<void(const std::string&)> onAddSource;
        std::function<void(const std::string&)> onRemoveSource;
        std::function<void()> onRemovePair;
        std::vector<PortDot::MenuEntry> menuInL;
        std::vector<PortDot::MenuEntry> menuInR;
        std::vector<PortDot::MenuEntry> menuOut;
    };

    // `pairID` is the pair's upper-case UUID text, part of every dot's id.
    PairCard(PortDragCoordinator* portDrag, const QString& pairID, QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    // A meter tick: only the two levels.
    void setLevels(std::array<float, 2> levels);
    const Inputs& inputs() const { return in_; }

    bool fed() const { return !in_.pair.sourceKeys().empty(); }
    QString title() const;
    QString summary() const;
    // The add menu's entries for the current inputs.
    std::vector<MenuItem> addMenuItems() const;

    // The parts a user handles.
    PortDot* inDot(int side) const { return side == 0 ? inL_ : inR_; }
    PortDot* outDot(int side) const { return side == 0 ? outL_ : outR_; }
    ChannelRow* row(int side) const { return side == 0 ? rowL_ : rowR_; }
    MenuButton* addButton() const { return add_; }
    SymbolButton* removeButton() const { return remove_; }
    ElidedLabel* titleLabel() const { return title_; }
    ElidedLabel* summaryLabel() const { return summary_; }

    // A key's name on the card: "Pass-Thru", the offered source's name, or the key's last path
    // component without its extension.
    static QString displayName(const std::string& key, const std::vector<SourceOption>& sources);

private:
    Inputs in_;
    ElidedLabel* title_;
    MenuButton* add_;
    SymbolButton* remove_;
    PortDot* inL_;
    PortDot* inR_;
    PortDot* outL_;
    PortDot* outR_;
    ChannelRow* rowL_;
    ChannelRow* rowR_;
    ElidedLabel* summary_;
};
