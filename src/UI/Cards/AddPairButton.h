// The channels column's add button: adds a pair while the device's sink has room for one; at the
// limit it turns dashed and opens the pair-limit popover instead.
#pragma once

#include "Model/VirtualDeviceConfig.h"
#include "UI/Canvas/PairLimitPopover.h"
#include "UI/Controls/SymbolButton.h"

#include <QPointer>

class CanvasView;

class AddPairButton : public SymbolButton {
    Q_OBJECT
public:
    explicit AddPairButton(CanvasView& canvas, QWidget* parent = nullptr);

    // Reads the pair limit again for the device as it is now.
    void sync(const VirtualDeviceConfig& cfg);

    bool canAdd() const { return canAdd_; }
    int limit() const { return limit_; }
    // The open pair-limit popover, if any.
    PairLimitPopover* popover() const { return popover_; }

private:
    void press();

    CanvasView& canvas_;
    int limit_ = 0;
    bool canAdd_ = true;
    QPointer<PairLimitPopover> popover_;
};
