// The on/off capsule switch of device rows, source cards and monitor cards. It never flips itself:
// a press calls the owner's action, and the owner sets the new state.
#pragma once

#include <QWidget>

#include <functional>

class HoverFade;

class OnPill : public QWidget {
    Q_OBJECT
public:
    explicit OnPill(bool isOn = false, std::function<void()> onToggle = {}, QWidget* parent = nullptr);

    bool isOn() const { return isOn_; }
    void setOn(bool on);
    void setOnToggle(std::function<void()> onToggle) { onToggle_ = std::move(onToggle); }
    bool hovering() const;
    // The capsule's fill opacity as currently drawn.
    double fillOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QString label() const;

    bool isOn_;
    std::function<void()> onToggle_;
    HoverFade* fade_;
    bool pressed_ = false;
};
