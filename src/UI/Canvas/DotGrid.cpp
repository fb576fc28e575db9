#include "UI/Canvas/DotGrid.h"

#include "UI/Style/Theme.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

DotGrid::DotGrid(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

const QPixmap& DotGrid::tile(double devicePixelRatio)
{
    static const QPixmap made = [devicePixelRatio] {
        QPixmap pm(QSize(tileSide, tileSide) * devicePixelRatio);
        if (pm.isNull())
            return pm;
        pm.setDevicePixelRatio(devicePixelRatio);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::white(0.045));
        for (int y = 13; y < tileSide; y += 26)
            for (int x = 13; x < tileSide; x += 26)
                p.drawEllipse(QPointF(x, y), 0.7, 0.7);
        return pm;
    }();
    return made;
}

void DotGrid::paintEvent(QPaintEvent* e)
{
    const QPixmap& pm = tile(devicePixelRatioF());
    if (pm.isNull())
        return;
    // Tiles start at the grid's origin, so neighbours continue the 26-point pitch. Only the whole
    // tiles under the exposed area are laid, each once and where the whole grid puts it (the paint
    // is clipped to the exposed area): a meter or a scrolled-in strip does not lay the canvas again.
    const auto down = [](int v) { return v - v % tileSide; };
    QRegion tiles;
    for (const QRect& r : e->region())
        tiles += QRect(QPoint(down(r.left()), down(r.top())),
            QPoint(down(r.right()) + tileSide - 1, down(r.bottom()) + tileSide - 1));
    QPainter p(this);
    for (const QRect& r : tiles)
        p.drawTiledPixmap(r, pm);
}
