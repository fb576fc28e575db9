// A canvas on the started store's first device whose cards are stand-ins: plain card-coloured
// widgets at fixed places in the canvas content, registered under their anchor keys, each carrying
// real port dots at the port centres. Enough for the wires and for linking with real mouse events.
#pragma once

#include "UiFixture.h"

#include "Model/ModelJson.h"
#include "Model/RouterStore.h"
#include "UI/CanvasArea.h"
#include "UI/CanvasView.h"
#include "UI/NodeAnchors.h"
#include "UI/PortDot.h"
#include "UI/PortDragCoordinator.h"
#include "UI/PortIds.h"
#include "UI/Theme.h"
#include "UI/WireGeometry.h"
#include "UI/WireOverlay.h"

#include <QPainter>
#include <QTest>

#include <memory>
#include <ostream>

// Failure messages show a config as its saved form.
inline void PrintTo(const VirtualDeviceConfig& c, std::ostream* os) { *os << ModelJson::toJson(c).dump(); }

class LinkingFixture : public UiFixture {
protected:
    // Card places in the content: three columns 236 points wide, 36 apart.
    static constexpr int columnX[3] = { 28, 300, 572 };
    static constexpr int cardWidth = 236;
    static constexpr int top = 40;

    void TearDown() override
    {
        canvas.reset();
        UiFixture::TearDown();
    }

    const Uuid& configID() const { return store->configs().front().id; }
    VirtualDeviceConfig config() const { return *store->config(configID()); }

    // A shown canvas of the first device with a stand-in card for every source, pair and monitor.
    CanvasView& openCanvas(QSize size = { 860, 560 })
    {
        canvas = std::make_unique<CanvasView>(*store, configID());
        canvas->resize(size);
        content()->setMinimumSize(840, 520);
        const auto cfg = config();
        int y = top;
        for (const auto& key : cfg.allSourceKeys()) {
            auto* card = place(PortIds::sourceCard(key), QRect(columnX[0], y, cardWidth, 64));
            for (int c : { 0, 1 })
                addDot(card, PortIds::sourceOutput(key, c), WireGeometry::sourceOutput(card->geometry(), c));
            y += 80;
        }
        y = top;
        for (const auto& pair : cfg.pairs) {
            auto* card = place(PortIds::pairCard(pair.id), QRect(columnX[1], y, cardWidth, 100));
            for (int s : { 0, 1 }) {
                addDot(card, PortIds::pairInput(pair.id, s), WireGeometry::pairInput(card->geometry(), s));
                addDot(card, PortIds::pairOutput(pair.id, s), WireGeometry::pairOutput(card->geometry(), s));
            }
            y += 120;
        }
        y = top;
        for (const auto& monitor : cfg.monitors) {
            auto* card = place(PortIds::monitorCard(monitor.id), QRect(columnX[2], y, cardWidth, 100));
            for (int s : { 0, 1 })
                addDot(card, PortIds::monitorInput(monitor.id, s), WireGeometry::monitorInput(card->geometry(), s));
            y += 120;
        }
        canvas->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
        settle();
        return *canvas;
    }

    QWidget* content() const { return canvas->area()->content(); }
    WireOverlay& overlay() const { return *canvas->area()->overlay(); }
    PortDragCoordinator& portDrag() const { return *canvas->portDrag(); }

    PortDot* dot(const QString& id) const
    {
        for (auto* d : canvas->findChildren<PortDot*>())
            if (d->id() == id)
                return d;
        ADD_FAILURE() << "no dot " << id.toStdString();
        return nullptr;
    }

    // The centre of a dot in canvas coordinates.
    QPointF centreOf(const QString& id) const
    {
        const PortDot* d = dot(id);
        return d ? QPointF(d->mapTo(content(), QPoint(0, 0))) + QPointF(PortDot::side, PortDot::side) / 2 : QPointF();
    }

    // A press on the dot, a hand's few moves (first off the dot, then to the point, in canvas
    // coordinates) and the release there.
    void drag(const QString& from, QPointF to, Qt::KeyboardModifiers modifiers = {})
    {
        PortDot* d = dot(from);
        if (!d)
            return;
        const auto local = [&](QPointF canvasPoint) {
            return d->mapFromGlobal(content()->mapToGlobal(canvasPoint.toPoint()));
        };
        const QPointF start = centreOf(from);
        QTest::mousePress(d, Qt::LeftButton, modifiers, d->rect().center());
        const QPointF away = start + QPointF(-40, -6);
        for (const QPointF p : { away, (away + to) / 2, to }) {
            QTest::mouseEvent(QTest::MouseMove, d, Qt::NoButton, modifiers, local(p));
            settle();
        }
        QTest::mouseRelease(d, Qt::LeftButton, modifiers, local(to));
        settle();
    }

    void click(const QString& id)
    {
        if (PortDot* d = dot(id))
            QTest::mouseClick(d, Qt::LeftButton);
        settle();
    }

    std::unique_ptr<CanvasView> canvas;

private:
    // A card-coloured stand-in with its anchor key written on it.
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

    QWidget* place(const QString& anchor, QRect geometry)
    {
        auto* card = new Card(anchor, content());
        card->setGeometry(geometry);
        canvas->anchors()->set(anchor, card);
        return card;
    }

    void addDot(QWidget* card, const QString& id, QPointF centre)
    {
        auto* d = new PortDot(canvas->portDrag(), id, card);
        d->move((centre - QPointF(card->pos()) - QPointF(PortDot::side, PortDot::side) / 2).toPoint());
    }
};
