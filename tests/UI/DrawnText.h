// The text a widget actually draws, line by line: the widget is rendered onto a device whose paint
// engine keeps every piece of text handed to it with the place it lands. What a user reads,
// whatever text the widget says it holds.
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QStringList>
#include <QTextItem>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

class DrawnText : public QPaintDevice {
public:
    // The lines drawn from top to bottom, each the pieces drawn on one baseline, left to right.
    static QStringList linesOf(QWidget& widget)
    {
        DrawnText device(widget.size());
        widget.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
        return device.lines();
    }

    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    struct Piece {
        QPointF at;
        QString text;
    };

    class Engine : public QPaintEngine {
    public:
        Engine()
            : QPaintEngine(AllFeatures)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & DirtyTransform)
                transform = state.transform();
        }
        // Shapes and pictures are not text.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawPath(const QPainterPath&) override { }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            pieces.push_back({ transform.map(at), item.text() });
        }
        Type type() const override { return User; }

        QTransform transform;
        std::vector<Piece> pieces;
    };

    explicit DrawnText(QSize size)
        : size_(size)
    {
    }

    QStringList lines() const
    {
        std::vector<Piece> pieces = engine_.pieces;
        const auto baseline = [](const Piece& p) { return std::lround(p.at.y()); };
        std::ranges::stable_sort(pieces, [&](const Piece& a, const Piece& b) {
            return baseline(a) != baseline(b) ? baseline(a) < baseline(b) : a.at.x() < b.at.x();
        });
        QStringList lines;
        long last = 0;
        for (const Piece& p : pieces) {
            if (lines.isEmpty() || baseline(p) != last)
                lines << QString();
            last = baseline(p);
            lines.back() += p.text;
        }
        return lines;
    }

    QSize size_;
    mutable Engine engine_;
};
