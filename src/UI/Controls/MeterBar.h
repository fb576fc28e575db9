// The thin linear level bar: fill = level × 2.2, clamped to 0…1, no decibels, no hold.
#pragma once

#include <QImage>
#include <QWidget>

class QPainter;

class MeterBar : public QWidget {
    Q_OBJECT
public:
    explicit MeterBar(QWidget* parent = nullptr);

    float value() const { return value_; }
    bool dimmed() const { return dimmed_; }
    // Repaints only when what it draws changes.
    void setValue(float value);
    void setDimmed(bool dimmed);

    // The filled fraction of the width for a level.
    static double fillFraction(float value);

    QSize sizeHint() const override { return { 60, 4 }; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void paintTrack(QPainter& p) const;

    QImage track_;
    bool trackDimmed_ = false;
    float value_ = 0;
    bool dimmed_ = false;
};
