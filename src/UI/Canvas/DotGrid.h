// The canvas background: a faint square grid of dots 26 points apart, drawn by repeating one shared
// 52×52 tile without scaling.
#pragma once

#include <QPixmap>
#include <QWidget>

class DotGrid : public QWidget {
    Q_OBJECT
public:
    explicit DotGrid(QWidget* parent = nullptr);

    // The shared tile, made the first time any grid draws (at that grid's pixel ratio); null when
    // it could not be made.
    static const QPixmap& tile(double devicePixelRatio = 1.0);

    static constexpr int tileSide = 52;

protected:
    void paintEvent(QPaintEvent*) override;
};
