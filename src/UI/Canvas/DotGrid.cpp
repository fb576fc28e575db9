#include "UI/Canvas/DotGrid.h"

#include "UI/Controls/Theme.h"

#include <QPainter>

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
    QPainter p(this);
    // Tiles start at the grid's origin, so neighbours continue the 26-point pitch.
    p.drawTiledPixmap(rect(), pm);
    Q_UNUSED(e);
}
