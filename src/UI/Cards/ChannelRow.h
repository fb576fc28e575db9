// One meter row of a pair or monitor card: an optional leading view (a port dot), the label, the
// level bar, an optional numeric level and an optional trailing view.
#pragma once

#include <QWidget>

class LevelText;
class MeterBar;
class QLabel;

class ChannelRow : public QWidget {
    Q_OBJECT
public:
    // The leading and trailing views (either may be null) become the row's children.
    ChannelRow(QWidget* leading, QWidget* trailing, bool showValue, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    // Sets the bar and the number; repaints only what changed.
    void setValue(float value);
    void setDimmed(bool dimmed);

    QString label() const;
    // The number shown ("" when the row shows none).
    QString valueText() const;
    MeterBar* bar() const { return bar_; }

    // The level as the row writes it: the bar's scale (× 2.2, stopping at full) in percent.
    static QString format(float value);

private:
    QLabel* label_;
    MeterBar* bar_;
    LevelText* value_ = nullptr;
};
