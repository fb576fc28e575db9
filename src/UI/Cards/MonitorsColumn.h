// The right canvas column: one monitor card per monitor of the device, or a hint when it has none;
// the output-device names the canvas shows and the column header's add-monitor menu.
#pragma once

#include "Model/VirtualDeviceConfig.h"
#include "UI/Controls/MenuItem.h"

#include <QWidget>

#include <memory>
#include <vector>

class CanvasView;
class CardStack;
class EmptyHint;
class MonitorCard;
class QVBoxLayout;
class RouterStore;

class MonitorsColumn : public QWidget {
    Q_OBJECT
public:
    explicit MonitorsColumn(CanvasView& canvas, QWidget* parent = nullptr);
    ~MonitorsColumn() override;

    // Cards of monitors that stay are updated in place, the others come and go.
    void sync(const VirtualDeviceConfig& cfg);
    // A meter tick: the cards' levels only.
    void updateLevels();

    MonitorCard* card(const Uuid& monitorID) const;
    std::vector<MonitorCard*> cards() const;
    EmptyHint* hint() const { return hint_; }

    // The listed name of a monitor's output device; "已断开的设备" when none has the UID.
    static QString deviceName(const RouterStore& store, const std::string& uid);
    // The column header's menu: every output device that has no monitor on the device yet.
    static std::vector<MenuItem> monitorsMenu(RouterStore& store, const VirtualDeviceConfig& cfg);

private:
    std::vector<float> levelsOf(const Uuid& monitorID) const;

    CanvasView& canvas_;
    QVBoxLayout* stack_;
    std::unique_ptr<CardStack> cards_;
    std::vector<Uuid> ids_; // of the cards, in order
    EmptyHint* hint_;
};
