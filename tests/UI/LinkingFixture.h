// A shown canvas of the started store's first device, and a hand that drags and clicks its port dots.
#pragma once

#include "UiFixture.h"

#include "Model/ModelJson.h"
#include "Model/RouterStore.h"
#include "UI/Canvas/CanvasArea.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Wires/PortDot.h"
#include "UI/Wires/PortDragCoordinator.h"
#include "UI/Wires/PortIds.h"
#include "UI/Wires/WireOverlay.h"

#include <QTest>

#include <memory>
#include <ostream>

// Failure messages show a config as its saved form.
inline void PrintTo(const VirtualDeviceConfig& c, std::ostream* os)
{
    *os << ModelJson::toJson(c).dump();
}

class LinkingFixture : public UiFixture {
protected:
    void TearDown() override
    {
        canvas.reset();
        UiFixture::TearDown();
    }

    const Uuid& configID() const { return store->configs().front().id; }
    VirtualDeviceConfig config() const { return *store->config(configID()); }

    // The first device's canvas, shown at the size.
    CanvasView& openCanvas(QSize size = { 1200, 820 })
    {
        canvas = std::make_unique<CanvasView>(*store, configID());
        canvas->resize(size);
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
            if (d->id() == id && d->isVisibleTo(canvas.get()))
                return d;
        ADD_FAILURE() << "no dot " << id.toStdString();
        return nullptr;
    }

    // The centre of a dot in canvas coordinates.
    QPointF centreOf(const QString& id) const
    {
        const PortDot* d = dot(id);
        return d ? QPointF(d->mapTo(content(), QPoint(0, 0))) + QPointF(PortDot::side, PortDot::side) / 2
                 : QPointF();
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
};
