// The card of one monitor: the output device's name, its on/off pill and remove button, a meter
// row per output side with the side's input dot and routing menu, a warning when the sink does not
// allow monitoring, and the volume slider. Shows its inputs, reports through their actions.
#pragma once

#include "UI/Cards/NodeCard.h"
#include "UI/Wires/PortDot.h"

#include <functional>
#include <vector>

class ChannelRow;
class ElidedLabel;
class OnPill;
class PortDragCoordinator;
class SymbolButton;
class VolumeRow;

class MonitorCard : public NodeCard {
    Q_OBJECT
public:
    struct Inputs {
        QString name;
        bool isOn = true;
        std::vector<float> levels;
        double volume = 1;
        int leftSource = -1;
        int rightSource = -1;
        int channelCount = 0;
        std::function<void()> onToggle;
        std::function<void(double)> onVolume;
        std::function<void()> onRemove;
        std::function<void(int side, int channel)> onRoute;
        bool allowed = true;
    };

    // `monitorID` is the monitor's upper-case UUID text, part of both dots' ids.
    MonitorCard(PortDragCoordinator* portDrag, const QString& monitorID, QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    // A meter tick: only the levels.
    void setLevels(std::vector<float> levels);
    const Inputs& inputs() const { return in_; }

    // The routing menu of one side's dot.
    std::vector<PortDot::MenuEntry> channelMenu(int side) const;

    // The parts a user handles.
    OnPill* pill() const { return pill_; }
    PortDot* dot(int side) const { return side == 0 ? left_ : right_; }
    ChannelRow* row(int side) const { return side == 0 ? rowL_ : rowR_; }
    VolumeRow* volumeRow() const { return volume_; }
    SymbolButton* removeButton() const { return remove_; }
    QWidget* warning() const { return warning_; }
    ElidedLabel* nameLabel() const { return name_; }

private:
    Inputs in_;
    ElidedLabel* name_;
    OnPill* pill_;
    SymbolButton* remove_;
    PortDot* left_;
    PortDot* right_;
    ChannelRow* rowL_;
    ChannelRow* rowR_;
    QWidget* warning_;
    VolumeRow* volume_;
};
