// The small 0…1 slider of the source and monitor cards. A press jumps to the pointer and a drag
// follows it; every change the user makes is reported, values set by the owner are not.
#pragma once

#include <QWidget>

#include <functional>

class VolumeSlider : public QWidget {
    Q_OBJECT
public:
    explicit VolumeSlider(QWidget* parent = nullptr);

    double value() const { return value_; }
    // Shows the value (clamped to 0…1) without reporting it.
    void setValue(double value);
    void setOnChange(std::function<void(double)> onChange) { onChange_ = std::move(onChange); }
    bool isDragging() const { return dragging_; }

    // The value under an x position of the widget.
    double valueAt(double x) const;

    QSize sizeHint() const override { return { 120, 16 }; }
    QSize minimumSizeHint() const override { return { 40, 16 }; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void userSet(double value);

    double value_ = 0;
    bool dragging_ = false;
    std::function<void(double)> onChange_;
};
