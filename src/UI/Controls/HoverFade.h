// A 0…1 hover amount that eases towards the pointer state over a short animation, so fills fade
// rather than jump. The owner repaints on every step.
#pragma once

#include <QObject>
#include <QVariantAnimation>

class QWidget;

class HoverFade : public QObject {
    Q_OBJECT
public:
    // Repaints `target` on every step; `seconds` is the length of one fade.
    explicit HoverFade(QWidget* target, double seconds = 0.1);

    bool hovering() const { return hovering_; }
    // 0 = not hovered, 1 = hovered; in between while fading.
    double amount() const { return amount_; }
    void setHovering(bool on);
    // Blend of two values by the current amount.
    double mix(double off, double on) const { return off + (on - off) * amount_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followPointer();

    QWidget* target_;
    QVariantAnimation animation_;
    bool hovering_ = false;
    double amount_ = 0;
};
