// A popover: a frameless popup panel shown next to the control it belongs to. A click outside or
// Escape closes it (the platform's popup behaviour); closing emits `closed` once.
#pragma once

#include <QFrame>
#include <QPointer>

class Popover : public QFrame {
    Q_OBJECT
public:
    enum class Edge { below, above, right, left };

    explicit Popover(QWidget* parent = nullptr);

    // Shows the popover beside the anchor's rectangle, kept on the anchor's screen.
    void showAt(QWidget* anchor, Edge edge = Edge::below);
    // Shows it beside a rectangle given in global coordinates.
    void showAtGlobal(const QRect& anchor, Edge edge = Edge::below);

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent*) override;
    void hideEvent(QHideEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    QPointer<QWidget> anchor_;
};
