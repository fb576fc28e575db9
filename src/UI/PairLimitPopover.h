// What the add-pair button explains when the device's sink has no free pair left: how many
// channels and pairs the sink allows and, where a 16-channel driver copy is at hand, the offer to
// install it, with the installation's progress.
#pragma once

#include "Model/VirtualDeviceConfig.h"
#include "UI/Popover.h"

class QLabel;
class RouterStore;

class PairLimitPopover : public Popover {
    Q_OBJECT
public:
    PairLimitPopover(RouterStore& store, const VirtualDeviceConfig& cfg, int limit, QWidget* parent = nullptr);

    // The name of the device's sink: its listed name, else "当前出口".
    static QString sinkName(const RouterStore& store, const VirtualDeviceConfig& cfg);
    // Whether the popover offers the 16-channel driver: a copy is at hand, the limit is below 8
    // and the sink does not have 16 channels already (the mixer's own limit of 4 pairs is not
    // lifted by installing the driver the device already uses).
    static bool offersInstall(const RouterStore& store, const VirtualDeviceConfig& cfg, int limit);

    QLabel* sentence() const { return sentence_; }
    QWidget* installButton() const { return install_; }
    QLabel* sinkMessage() const { return message_; }

private:
    void showSinkMessage();

    RouterStore& store_;
    QLabel* sentence_;
    QWidget* install_ = nullptr;
    QLabel* message_;
};
