// What the add-pair button explains when the device's sink has no free pair left: how many
// channels the sink has and how many pairs the device may use and, where a 16-channel driver copy
// would lift the limit, the offer to install it, with the installation's progress. It reads the
// store again on every change while it is open.
#pragma once

#include "Model/VirtualDeviceConfig.h"
#include "Platform/Uuid.h"
#include "UI/Controls/MessageLabel.h"
#include "UI/Controls/Popover.h"

class QLabel;
class RouterStore;
class StyledLabel;

class PairLimitPopover : public Popover {
    Q_OBJECT
public:
    PairLimitPopover(RouterStore& store, const Uuid& configID, QWidget* parent = nullptr);

    // Reads the device's sink and limit again.
    void sync();

    // The name of the device's sink: its listed name, else "当前出口".
    static QString sinkName(const RouterStore& store, const VirtualDeviceConfig& cfg);

    MessageLabel* sentence() const;
    // The install button while the popover offers the 16-channel driver, else none.
    QWidget* installButton() const;
    QLabel* sinkMessage() const;

private:
    void showSinkMessage();

    RouterStore& store_;
    Uuid configID_;
    MessageLabel* sentence_;
    StyledLabel* installHint_;
    QWidget* install_;
    StyledLabel* message_;
};
