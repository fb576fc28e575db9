// Modal alerts as Qt message boxes over the program's window.
#pragma once

#include "Platform/Alerts.h"

#include <functional>

class QWidget;

class QtAlerts : public Alerts {
public:
    explicit QtAlerts(std::function<QWidget*()> window);

    size_t runModal(const AlertRequest& alert) override;

private:
    std::function<QWidget*()> window_;
};
