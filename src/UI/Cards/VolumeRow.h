// The volume line of source and monitor cards: a speaker symbol, the slider and the percentage in a
// 30-point box.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QHBoxLayout;
class VolumeSlider;

class VolumeRow : public QWidget {
    Q_OBJECT
public:
    explicit VolumeRow(QWidget* parent = nullptr);

    // The slider shows the value within 0…1; the percentage is the value itself.
    void setValue(double value);
    void setOnChange(std::function<void(double)> onChange);

    VolumeSlider* slider() const { return slider_; }
    QString percentText() const;
    // Room for a trailing control (the source card's remove button).
    QHBoxLayout* row() const { return row_; }

    static QString format(double value);

private:
    QHBoxLayout* row_;
    VolumeSlider* slider_;
    QLabel* percent_;
};
