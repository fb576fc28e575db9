// The loopback driver's installation: the install buttons the resources allow, the store's outcome
// message and the driver's licence line. Shown in the device settings popover while no driver is
// installed and in the gain information popover.
#pragma once

#include "UI/Controls/ControlButton.h"

#include <QWidget>

#include <functional>

class RouterStore;
class StyledLabel;
class QVBoxLayout;

class DriverInstallSection : public QWidget {
    Q_OBJECT
public:
    explicit DriverInstallSection(RouterStore& store, QWidget* parent = nullptr);

    // The command "复制命令" puts on the clipboard.
    static const QString brewCommand;

    // Looks at the resources and the store's message again.
    void refresh();

    // The button of that title, if shown.
    ControlButton* button(const QString& title) const;
    StyledLabel* message() const { return message_; }
    StyledLabel* footer() const { return footer_; }

protected:
    void showEvent(QShowEvent*) override;

private:
    enum class Form { none, bundled16ch, bundled2ch, brew };
    void build(Form form);
    ControlButton* addButton(
        const QString& title, QLayout* into, ControlButton::Size size, std::function<void()> action);

    RouterStore& store_;
    QVBoxLayout* stack_;
    QWidget* buttons_ = nullptr;
    Form form_ = Form::none;
    StyledLabel* message_;
    StyledLabel* footer_;
};
