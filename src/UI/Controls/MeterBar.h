// The thin linear level bar: fill = level × 2.2, clamped to 0…1, no decibels, no hold.
#pragma once

#include <QWidget>

class MeterBar : public QWidget {
    Q_OBJECT
public:
    explicit MeterBar(QWidget* parent = nullptr);

    float value() const { return value_; }
    bool dimmed() const { return dimmed_; }
    // Repaints only when the value changes.
    void setValue(float value);
    void setDimmed(bool dimmed);

    // The filled fraction of the width for a level.
    static double fillFraction(float value);

    QSize sizeHint() const override { return { 60, 4 }; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    float value_ = 0;
    bool dimmed_ = false;
};
