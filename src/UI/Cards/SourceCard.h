// The card of one source of the device: what it is, whether it is on and sounding, its two output
// dots, and its volume slider or, where per-source volume is not available, the hint row. It keeps
// no state and never talks to the store: it shows its inputs and reports through their actions.
#pragma once

#include "UI/Cards/NodeCard.h"
#include "UI/Wires/PortDot.h"

#include <QPixmap>

#include <functional>
#include <vector>

class ElidedLabel;
class GainHintButton;
class OnPill;
class PortDragCoordinator;
class SymbolButton;
class VolumeRow;

class SourceCard : public NodeCard {
    Q_OBJECT
public:
    struct Inputs {
        QString title;
        QString subtitle;
        QPixmap icon; // null: none
        bool isActive = false;
        bool isOn = true;
        bool systemBound = false;
        std::function<void()> onToggle;
        std::function<void()> onRemove;
        std::vector<PortDot::MenuEntry> portMenu;
        double gain = 1;
        bool gainEnabled = false;
        std::function<void(double)> onGain;
        std::function<void()> onGainInfo;
    };

    // `portPrefix` is "srcOut:" and the source key; the dots are it followed by ":0" and ":1".
    SourceCard(PortDragCoordinator* portDrag, const QString& portPrefix, QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return in_; }

    // What the card derives from its inputs.
    bool statusLit() const { return in_.isOn && in_.isActive; }
    bool portsConnected() const { return in_.gain > 0.001; }
    double shownGain() const { return std::min(in_.gain, 1.0); }
    bool showsSlider() const { return in_.systemBound || in_.gainEnabled; }

    // The parts a user handles.
    OnPill* pill() const { return pill_; }
    PortDot* dot(int side) const { return side == 0 ? left_ : right_; }
    VolumeRow* volumeRow() const { return volume_; }
    GainHintButton* gainHint() const { return hint_; }
    SymbolButton* removeButton() const { return remove_; }
    ElidedLabel* titleLabel() const { return title_; }
    ElidedLabel* subtitleLabel() const { return subtitle_; }

private:
    class IconTile;
    class StatusDot;

    QWidget* headerRow(PortDragCoordinator* portDrag, const QString& portPrefix);
    QWidget* gainRow();

    Inputs in_;
    IconTile* tile_ = nullptr;
    ElidedLabel* title_ = nullptr;
    StatusDot* status_ = nullptr;
    OnPill* pill_ = nullptr;
    ElidedLabel* subtitle_ = nullptr;
    PortDot* left_ = nullptr;
    PortDot* right_ = nullptr;
    VolumeRow* volume_ = nullptr;
    GainHintButton* hint_ = nullptr;
    SymbolButton* remove_ = nullptr;
};
