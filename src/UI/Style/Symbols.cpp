/*
 * Draws named vector symbols in one colour. Each symbol is a single filled outline built from
 * stroked and filled paths on a 24-unit grid, joined and cut with boolean path operations. The
 * whole table is built once, on first use. paint scales the named outline into the largest square
 * centred in the target rectangle, and pixmap and icon render through paint onto a transparent
 * square; an unknown name draws nothing.
 */
#include "UI/Style/Symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <numbers>

namespace Symbols {

namespace {
    // Drawings are made in a 24×24 box. Boolean path operations flatten curves, so every shape is
    // built ten times larger, where the flattening cannot be seen, and scaled down when painted.
    constexpr double box = 24;
    // Every coordinate and pen width passes through big or pen, so a stored shape spans 240 units;
    // paint divides by box * work to undo both factors.
    constexpr double work = 10;

    using Shape = QPainterPath;

    Shape big(const QPainterPath& path)
    {
        return QTransform::fromScale(work, work).map(path);
    }

    // The outline of the path drawn with a round pen of the width.
    Shape pen(const QPainterPath& path, double width, Qt::PenCapStyle cap = Qt::RoundCap)
    {
        QPainterPathStroker stroker;
        // The width is scaled with the path, so a width of 1.8 means 1.8 units of the 24-unit
        // grid.
        stroker.setWidth(width * work);
        stroker.setCapStyle(cap);
        stroker.setJoinStyle(Qt::RoundJoin);
        // simplified merges the overlapping parts of the stroke into one outline without crossing
        // edges before it is combined with other shapes.
        return stroker.createStroke(big(path)).simplified();
    }

    Shape merge(std::initializer_list<Shape> shapes)
    {
        // Uniting with the empty start yields the other shape, so a single shape comes back as it
        // is.
        Shape all;
        for (const Shape& s : shapes)
            all = all.united(s);
        return all;
    }

    Shape fill(const QPainterPath& path)
    {
        return big(path).simplified();
    }

    QPainterPath line(double x1, double y1, double x2, double y2)
    {
        QPainterPath p;
        p.moveTo(x1, y1);
        p.lineTo(x2, y2);
        return p;
    }

    QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false)
    {
        QPainterPath p;
        bool first = true;
        for (const QPointF& pt : points) {
            if (first)
                p.moveTo(pt);
            else
                p.lineTo(pt);
            first = false;
        }
        if (closed)
            p.closeSubpath();
        return p;
    }

    QPainterPath circle(double cx, double cy, double r)
    {
        QPainterPath p;
        p.addEllipse(QPointF(cx, cy), r, r);
        return p;
    }

    // An arc around the centre from `start` degrees (counterclockwise from 3 o'clock) over `sweep`.
    QPainterPath arc(double cx, double cy, double r, double start, double sweep)
    {
        QPainterPath p;
        const QRectF rect(cx - r, cy - r, 2 * r, 2 * r);
        // arcMoveTo starts the path at the arc's first point; without it, arcTo would draw a line
        // from the origin to there.
        p.arcMoveTo(rect, start);
        p.arcTo(rect, start, sweep);
        return p;
    }

    Shape disc(double r = 10)
    {
        return fill(circle(12, 12, r));
    }
    // The defaults leave a margin inside the box: the ring's outer edge lies 9.5 + 0.9 = 10.4 from
    // the centre.
    Shape ring(double r = 9.5, double width = 1.8)
    {
        return pen(circle(12, 12, r), width);
    }

    Shape plusLines(double cx, double cy, double half, double width)
    {
        // Two strokes through the centre, each reaching half both ways: plusLines(12, 12, 7, 2.2)
        // spans 5 to 19 on both axes.
        QPainterPath p = line(cx, cy - half, cx, cy + half);
        p.addPath(line(cx - half, cy, cx + half, cy));
        return pen(p, width);
    }

    // Vertical bars of the given half heights, centred on y, `step` apart from x0.
    Shape bars(double x0, double step, double y, std::initializer_list<double> halves, double width)
    {
        QPainterPath p;
        double x = x0;
        for (double h : halves) {
            p.addPath(line(x, y - h, x, y + h));
            x += step;
        }
        return pen(p, width);
    }

    // A loudspeaker whose cone opens at x = right; rounded by a thin pen around its fill.
    QPainterPath speakerOutline(double left, double right)
    {
        // The neck sits 40% of the way from left to right: speakerFilled(2.5, 12) puts it at 2.5 +
        // 9.5 × 0.4 = 6.3.
        const double neck = left + (right - left) * 0.4;
        return polyline(
            { { left, 9 }, { neck, 9 }, { right, 4.8 }, { right, 19.2 }, { neck, 15 }, { left, 15 } }, true);
    }
    Shape speakerFilled(double left, double right)
    {
        const QPainterPath outline = speakerOutline(left, right);
        // The 1.2 pen adds 0.6 all around the fill and rounds its corners.
        return merge({ fill(outline), pen(outline, 1.2) });
    }

    // Sound waves in front of a speaker: arcs of the radii around the cone's tip.
    Shape waves(double cx, std::initializer_list<double> radii, double halfAngle)
    {
        QPainterPath p;
        for (double r : radii)
            p.addPath(arc(cx, 12, r, -halfAngle, 2 * halfAngle));
        return pen(p, 1.7);
    }

    Shape slash()
    {
        return pen(line(3.5, 3.5, 20.5, 20.5), 1.8);
    }
    // The room kept free around the slash.
    Shape slashGap()
    {
        // The same diagonal as slash, but 4.6 wide instead of 1.8: subtracting it leaves (4.6 −
        // 1.8) / 2 = 1.4 units free on each side of the slash.
        return pen(line(3.5, 3.5, 20.5, 20.5), 4.6);
    }

    // A round arrow turning clockwise with its head where the turn ends.
    Shape clockwiseArrow()
    {
        // A negative sweep runs clockwise: the arc goes from 80 degrees over 300 to −220 degrees,
        // leaving a 60-degree opening between 80 and 140.
        const double r = 5.4, start = 80, sweep = -300;
        const double end = (start + sweep) * std::numbers::pi / 180;
        // y is subtracted because screen y grows downwards; at −220 degrees the tip lands near
        // (7.86, 8.53).
        const QPointF tip(12 + r * std::cos(end), 12 - r * std::sin(end));
        // Clockwise on screen at the end angle.
        const QPointF dir(std::sin(end), std::cos(end));
        // side is dir turned a quarter turn; the head's point lies 2.8 ahead of the tip, and its
        // base corners lie 2.8 to each side and 0.6 behind.
        const QPointF side(-dir.y(), dir.x());
        const QPainterPath head
            = polyline({ tip + dir * 2.8, tip + side * 2.8 - dir * 0.6, tip - side * 2.8 - dir * 0.6 }, true);
        // Flat caps end the arc square at both ends, at its tail as well as under the head.
        return merge({ pen(arc(12, 12, r, start, sweep), 2.0, Qt::FlatCap), fill(head), pen(head, 0.8) });
    }

    Shape handDraw()
    {
        QPainterPath hand;
        hand.addRoundedRect(QRectF(11, 12.5, 10, 9.5), 3, 3);
        hand.addRoundedRect(QRectF(11.6, 3, 3.4, 11), 1.7, 1.7);
        const Shape thumb = pen(line(11.2, 16.5, 8.6, 14), 1.6);
        QPainterPath squiggle;
        squiggle.moveTo(1.5, 21);
        squiggle.cubicTo(3, 16.5, 5, 22.5, 7, 18.5);
        return merge({ pen(hand, 1.6), thumb, pen(squiggle, 1.6) });
    }

    Shape cursorClick()
    {
        const QPainterPath arrow = polyline({ { 10, 9 }, { 10, 21.5 }, { 13.2, 18.6 }, { 15.4, 23 },
                                                { 17.4, 22 }, { 15.3, 17.7 }, { 19.6, 17.4 } },
            true);
        QPainterPath rays = line(10, 5.5, 10, 2.5);
        rays.addPath(line(6.8, 6.8, 4.6, 4.6));
        rays.addPath(line(5.5, 10, 2.5, 10));
        rays.addPath(line(13.2, 6.8, 15.4, 4.6));
        return merge({ fill(arrow), pen(arrow, 1.0), pen(rays, 1.6) });
    }

    Shape warningTriangle()
    {
        const QPainterPath triangle = polyline({ { 12, 3 }, { 22, 20.5 }, { 2, 20.5 } }, true);
        const Shape body = merge({ fill(triangle), pen(triangle, 2.4) });
        const Shape mark = merge({ pen(line(12, 9, 12, 14.2), 2.2), fill(circle(12, 17.3, 1.3)) });
        // The exclamation mark is cut out of the filled triangle, so it shows the background.
        return body.subtracted(mark);
    }

    Shape sliders()
    {
        struct Knob {
            double y, x;
        };
        QPainterPath lines;
        QPainterPath knobs;
        const double r = 2.4;
        for (const Knob k : { Knob { 6, 15 }, { 12, 8 }, { 18, 17 } }) {
            // Each track stops r + 1 short of its knob, leaving one unit around the circle: for
            // the knob at x 15, the left piece ends at 11.6 and the right one starts at 18.4.
            lines.addPath(line(3, k.y, k.x - r - 1, k.y));
            lines.addPath(line(k.x + r + 1, k.y, 21, k.y));
            knobs.addPath(circle(k.x, k.y, r));
        }
        return merge({ pen(lines, 1.7), pen(knobs, 1.7) });
    }

    Shape squareAndPencil()
    {
        const Shape square
            = pen(polyline({ { 12, 4.5 }, { 4.5, 4.5 }, { 4.5, 19.5 }, { 19.5, 19.5 }, { 19.5, 12 } }), 1.7);
        const QPainterPath pencil = line(10.5, 13.5, 19.5, 4.5);
        // The square is cut by a 5.2-wide band along the pencil, so a 1.3-unit gap surrounds the
        // 2.6-wide pencil stroke.
        return merge({ square.subtracted(pen(pencil, 5.2)), pen(pencil, 2.6) });
    }

    Shape stack3d()
    {
        // A closed top face, with two open chevrons below it, each 4.4 units lower.
        QPainterPath p = polyline({ { 12, 3 }, { 21, 7.8 }, { 12, 12.6 }, { 3, 7.8 } }, true);
        p.addPath(polyline({ { 3, 12.2 }, { 12, 17 }, { 21, 12.2 } }));
        p.addPath(polyline({ { 3, 16.6 }, { 12, 21.4 }, { 21, 16.6 } }));
        return pen(p, 1.7);
    }

    Shape splitRectangle()
    {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(2.5, 5, 19, 14), 2.5, 2.5);
        return merge({ pen(frame, 1.7), pen(line(12, 5, 12, 19), 1.7) });
    }

    // Eight dashes with flat ends and gaps nearly as long as they are: at the 15 points the symbol
    // is shown at, narrower gaps (or round ends reaching into them) blur into a solid ring.
    Shape dashedRing()
    {
        QPainterPath p;
        for (int i = 0; i < 8; ++i)
            p.addPath(arc(12, 12, 9.5, i * 45 + 12, 24));
        return pen(p, 1.8, Qt::FlatCap);
    }

    Shape infoMark()
    {
        return merge({ fill(circle(12, 7.6, 1.35)), pen(line(12, 11, 12, 17), 2.0) });
    }

    // The small waveform that sits inside a circle.
    Shape innerWave(double width)
    {
        // Five bars start at x 7, 2.5 apart, and end at 17, so the middle bar stands on the
        // circle's centre at 12.
        return bars(7, 2.5, 12, { 1.8, 4.2, 6.0, 3.6, 1.8 }, width);
    }

    // Sorted by name.
    std::map<QString, Shape> buildAll()
    {
        std::map<QString, Shape> t;
        // The filled variants cut the drawing out of a disc, leaving it in the background colour.
        t["arrow.clockwise.circle.fill"] = disc().subtracted(clockwiseArrow());
        t["arrow.down.circle"] = merge({ ring(), pen(line(12, 7, 12, 16.5), 1.8),
            pen(polyline({ { 8, 12.8 }, { 12, 16.8 }, { 16, 12.8 } }), 1.8) });
        t["checkmark"] = pen(polyline({ { 5, 12.5 }, { 10, 17.5 }, { 19, 6.5 } }), 2.4);
        t["circle.fill"] = disc(9);
        t["cursorarrow.click.2"] = cursorClick();
        t["exclamationmark.triangle.fill"] = warningTriangle();
        t["hand.draw"] = handDraw();
        t["info.circle"] = merge({ ring(), infoMark() });
        t["option"] = pen(polyline({ { 3, 7 }, { 8.5, 7 }, { 15.5, 17 }, { 21, 17 } }), 1.9)
                          .united(pen(line(14.5, 7, 21, 7), 1.9));
        t["plus"] = plusLines(12, 12, 7, 2.2);
        t["plus.circle"] = merge({ ring(), plusLines(12, 12, 4.5, 1.8) });
        t["plus.circle.dashed"] = merge({ dashedRing(), plusLines(12, 12, 4.5, 1.8) });
        t["plus.circle.fill"] = disc().subtracted(plusLines(12, 12, 5, 2.2));
        t["record.circle"] = merge({ ring(), disc(5) });
        t["rectangle.split.2x1"] = splitRectangle();
        t["slider.horizontal.3"] = sliders();
        t["speaker.fill"] = speakerFilled(2.5, 12);
        // The slash variants clear a wide band from the speaker before adding the thin slash, so a
        // gap separates the two.
        t["speaker.slash"] = pen(speakerOutline(2.5, 12), 1.6).subtracted(slashGap()).united(slash());
        t["speaker.slash.fill"] = speakerFilled(2.5, 12).subtracted(slashGap()).united(slash());
        t["speaker.wave.2.fill"] = merge({ speakerFilled(1.5, 9.5), waves(9.5, { 4.5, 8.5 }, 42) });
        t["speaker.wave.3.fill"] = merge({ speakerFilled(1, 8.5), waves(8.5, { 4, 8, 12 }, 42) });
        t["square.and.pencil"] = squareAndPencil();
        t["square.stack.3d.up"] = stack3d();
        t["stop.circle.fill"] = [] {
            QPainterPath square;
            square.addRoundedRect(QRectF(8, 8, 8, 8), 1.5, 1.5);
            return disc().subtracted(fill(square));
        }();
        t["waveform"] = bars(3, 3, 12, { 2.5, 6, 9, 4.5, 7.5, 5, 2 }, 2.0);
        t["waveform.badge.plus"]
            = merge({ bars(2.5, 3, 13, { 2, 5.5, 8.5, 4, 6 }, 2.0), plusLines(19, 5.5, 3.2, 1.9) });
        t["waveform.circle"] = merge({ ring(10, 1.7), innerWave(1.6) });
        t["waveform.circle.fill"] = disc(10.5).subtracted(innerWave(1.9));
        t["xmark"] = pen(
            [] {
                QPainterPath p = line(6, 6, 18, 18);
                p.addPath(line(18, 6, 6, 18));
                return p;
            }(),
            2.2);
        return t;
    }

    const std::map<QString, Shape>& shapes()
    {
        // A function-local static: it is built on the first call and kept for the program's
        // lifetime, and the language makes concurrent first calls wait for that one build.
        static const std::map<QString, Shape> table = buildAll();
        return table;
    }
}

bool has(const QString& name)
{
    return shapes().count(name) != 0;
}

void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color)
{
    const auto it = shapes().find(name);
    // An unknown name leaves the painter untouched and draws nothing.
    if (it == shapes().end())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The symbol fills the largest centred square: for a 40 × 20 rectangle the side is 20, and the
    // scale 20 / 240 turns the stored shape into 20 pixels.
    const double side = std::min(rect.width(), rect.height());
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / (box * work), side / (box * work));
    // Only the fill is drawn, because every stroke has already been turned into an outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(it->second);
    painter.restore();
}

QPixmap pixmap(const QString& name, const QColor& color, int size, double devicePixelRatio)
{
    // Allocated in device pixels: size 16 at ratio 2 gives a 32 × 32 pixmap that still lays out as
    // 16 × 16.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, so it is cleared before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(p, name, QRectF(0, 0, size, size), color);
    return pm;
}

QIcon icon(const QString& name, const QColor& color, int size)
{
    return QIcon(pixmap(name, color, size));
}

}
