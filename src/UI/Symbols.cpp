/*
 * Draws named symbols from a static table of lambdas keyed by name, each drawing in a 24×24 box.
 * paint() looks the name up, fits the largest square into the target rectangle, scales the box
 * into it and runs the lambda between save and restore. pixmap() renders through paint() into a
 * transparent high-density pixmap, and icon() wraps that pixmap.
 */
#include "UI/Symbols.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <map>

namespace Symbols {

namespace {
    // Each drawing works in a 24×24 box; paint() scales it into the target.
    using Drawing = std::function<void(QPainter&, const QColor&)>;

    // Round caps and joins soften line ends, and the empty brush keeps ellipses as outlines.
    void strokeWith(QPainter& p, const QColor& c, double width)
    {
        QPen pen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
    }

    const std::map<QString, Drawing>& drawings()
    {
        // Built once on the first call and shared by has() and paint().
        static const std::map<QString, Drawing> table = {
            { "plus",
                [](QPainter& p, const QColor& c) {
                    strokeWith(p, c, 2.2);
                    p.drawLine(QPointF(12, 5), QPointF(12, 19));
                    p.drawLine(QPointF(5, 12), QPointF(19, 12));
                } },
            { "xmark",
                [](QPainter& p, const QColor& c) {
                    strokeWith(p, c, 2.2);
                    p.drawLine(QPointF(6, 6), QPointF(18, 18));
                    p.drawLine(QPointF(18, 6), QPointF(6, 18));
                } },
            { "checkmark",
                [](QPainter& p, const QColor& c) {
                    strokeWith(p, c, 2.4);
                    QPainterPath path;
                    path.moveTo(5, 12.5);
                    path.lineTo(10, 17.5);
                    path.lineTo(19, 6.5);
                    p.drawPath(path);
                } },
            { "plus.circle",
                [](QPainter& p, const QColor& c) {
                    strokeWith(p, c, 1.8);
                    p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
                    p.drawLine(QPointF(12, 7.5), QPointF(12, 16.5));
                    p.drawLine(QPointF(7.5, 12), QPointF(16.5, 12));
                } },
        };
        return table;
    }
}

bool has(const QString& name) { return drawings().count(name) != 0; }

void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color)
{
    const auto it = drawings().find(name);
    if (it == drawings().end())
        return;
    // save and restore keep the caller's pen, brush, transform and render hints as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A 40×20 rectangle centred at (20, 10) gives side 20, an origin at (10, 0) and a scale of
    // 20/24, so the drawing is square and centred.
    const double side = std::min(rect.width(), rect.height());
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    it->second(painter, color);
    painter.restore();
}

QPixmap pixmap(const QString& name, const QColor& color, int size, double devicePixelRatio)
{
    // Size 16 at ratio 2 allocates 32×32 device pixels; setting the ratio makes it paint and
    // report as 16 logical pixels.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    // The new pixmap's contents are not defined until filled, so it is cleared to transparent
    // first.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // An unknown name leaves the pixmap fully transparent.
    paint(p, name, QRectF(0, 0, size, size), color);
    return pm;
}

QIcon icon(const QString& name, const QColor& color, int size) { return QIcon(pixmap(name, color, size)); }

}
