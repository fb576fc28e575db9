// A switch-style toggle at the mini control size: a capsule track with a round knob, the knob on
// the right and the track in the accent while on. Like the on/off pill it never flips itself: a
// click emits `clicked` and the owner sets the state it then holds. With the keyboard (in a popover)
// Space does what a click does, and the focus ring runs along the track.
#pragma once

#include <QAbstractButton>

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    void setOn(bool on);

    QSize sizeHint() const override { return { 26, 15 }; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool on_ = false;
};
