// The row a source card shows instead of its volume slider where per-source volume is not
// available: "音量需 BlackHole" with an information symbol; a click asks for the explanation.
#pragma once

#include <QAbstractButton>

class GainHintButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit GainHintButton(QWidget* parent = nullptr);

    // Room kept free at the trailing edge for a control laid over the row.
    void setTrailingReserve(int points);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int reserve_ = 0;
};
