// The editor area when there is no device to show: one sentence on what the application is for and
// a button that makes the first virtual device.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class RouterStore;

class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyStateView(RouterStore& store, QWidget* parent = nullptr);

    QLabel* explanation() const { return explanation_; }
    QPushButton* newDeviceButton() const { return newDevice_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* explanation_;
    QPushButton* newDevice_;
};
