// Stand-ins for the canvas cards: plain card-coloured widgets at fixed places in the canvas content,
// registered under their anchor keys, each carrying real port dots at the port centres. Enough for
// the wires and for linking with real mouse events (tests and benchmarks).
#pragma once

#include "Model/VirtualDeviceConfig.h"
#include "UI/CanvasArea.h"
#include "UI/CanvasView.h"
#include "UI/ChannelsColumn.h"
#include "UI/MonitorsColumn.h"
#include "UI/NodeAnchors.h"
#include "UI/PortDot.h"
#include "UI/PortIds.h"
#include "UI/SourcesColumn.h"
#include "UI/Theme.h"
#include "UI/WireGeometry.h"

#include <QPainter>

namespace StandInCards {

// Three columns 236 points wide, 36 apart, from 40 points below the top.
constexpr int columnX[3] = { 28, 300, 572 };
constexpr int cardWidth = 236;
constexpr int top = 40;

// A card-coloured rectangle with its anchor key written on it.
class Card : public QWidget {
public:
    Card(QString label, QWidget* parent)
        : QWidget(parent)
        , label_(std::move(label))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Theme::cardBorder(), 1));
        p.setBrush(Theme::card());
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.setPen(Theme::textDim());
        p.drawText(rect().adjusted(30, 6, -30, -6), Qt::AlignTop | Qt::AlignHCenter | Qt::TextWrapAnywhere, label_);
    }

private:
    QString label_;
};

inline QWidget* place(CanvasView& canvas, const QString& anchor, QRect geometry)
{
    auto* card = new Card(anchor, canvas.area()->content());
    card->setGeometry(geometry);
    canvas.anchors()->set(anchor, card);
    return card;
}

inline void addDot(CanvasView& canvas, QWidget* card, const QString& id, QPointF centre)
{
    auto* d = new PortDot(canvas.portDrag(), id, card);
    d->move((centre - QPointF(card->pos()) - QPointF(PortDot::side, PortDot::side) / 2).toPoint());
}

// A card for every source, pair and monitor of the config, with all their dots. The canvas's own
// columns step aside: hidden, their cards and dots are neither drawn nor hit.
inline void place(CanvasView& canvas, const VirtualDeviceConfig& cfg)
{
    for (QWidget* column : { static_cast<QWidget*>(canvas.area()->sources()),
             static_cast<QWidget*>(canvas.area()->channels()), static_cast<QWidget*>(canvas.area()->monitors()) })
        column->hide();
    int y = top;
    for (const auto& key : cfg.allSourceKeys()) {
        auto* card = place(canvas, PortIds::sourceCard(key), QRect(columnX[0], y, cardWidth, 64));
        for (int c : { 0, 1 })
            addDot(canvas, card, PortIds::sourceOutput(key, c), WireGeometry::sourceOutput(card->geometry(), c));
        y += 80;
    }
    y = top;
    for (const auto& pair : cfg.pairs) {
        auto* card = place(canvas, PortIds::pairCard(pair.id), QRect(columnX[1], y, cardWidth, 100));
        for (int s : { 0, 1 }) {
            addDot(canvas, card, PortIds::pairInput(pair.id, s), WireGeometry::pairInput(card->geometry(), s));
            addDot(canvas, card, PortIds::pairOutput(pair.id, s), WireGeometry::pairOutput(card->geometry(), s));
        }
        y += 120;
    }
    y = top;
    for (const auto& monitor : cfg.monitors) {
        auto* card = place(canvas, PortIds::monitorCard(monitor.id), QRect(columnX[2], y, cardWidth, 100));
        for (int s : { 0, 1 })
            addDot(canvas, card, PortIds::monitorInput(monitor.id, s), WireGeometry::monitorInput(card->geometry(), s));
        y += 120;
    }
}

}
