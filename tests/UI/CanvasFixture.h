// A node canvas of a device on the running store, shown offscreen, and the user's hand on it: clicks
// on widgets, picks from menus, drags of sliders. Every gesture is a real mouse event.
#pragma once

#include "DeviceCanvasFixture.h"

#include "UI/Canvas/CanvasArea.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Controls/MenuButton.h"
#include "UI/Controls/VolumeSlider.h"
#include "UI/Wires/PortDot.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <memory>

class CanvasFixture : public DeviceCanvasFixture {
protected:
    // The canvas of the store's first device, shown at the size.
    CanvasView& show(RouterStore& s, QSize size = { 1200, 820 })
    {
        id = s.configs().front().id;
        canvas = std::make_unique<CanvasView>(s, id);
        canvas->resize(size);
        canvas->show();
        settle();
        return *canvas;
    }

    CanvasArea& area() const { return *canvas->area(); }
    VirtualDeviceConfig cfg() const { return *store->config(id); }

    // A left click in the middle of the widget (or at the point), then the queued work it started.
    static void click(QWidget* widget, std::optional<QPoint> at = {})
    {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.value_or(widget->rect().center()));
        settle();
    }

    // A right click through the window, as the platform delivers it (the context menu follows).
    static void rightClick(QWidget* widget)
    {
        QWidget* window = widget->window();
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {},
            widget->mapTo(window, widget->rect().center()));
        settle();
    }

    // The titles of a menu's entries (sections and dividers as "--" and "# title").
    static QStringList titles(const QMenu* menu)
    {
        QStringList list;
        for (QAction* a : menu->actions())
            list << (a->isSeparator() ? (a->text().isEmpty() ? QStringLiteral("--") : "# " + a->text())
                                      : a->text().replace("&&", "&"));
        return list;
    }

    static QAction* action(const QMenu* menu, const QString& title)
    {
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->text().replace("&&", "&") == title)
                return a;
        return nullptr;
    }

    // Clicks the entry of an open menu; an entry with a submenu opens it and returns it.
    static QMenu* pick(QMenu* menu, const QString& title)
    {
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return nullptr;
        QAction* a = action(menu, title);
        EXPECT_NE(a, nullptr) << title.toStdString() << " in " << titles(menu).join(" | ").toStdString();
        if (!a)
            return nullptr;
        // A picked entry closes the menu, which deletes itself with its actions.
        QPointer<QMenu> sub = a->menu();
        const QPoint at = menu->actionGeometry(a).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        settle();
        if (sub) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return sub && sub->isVisible(); }, 2000));
        }
        return sub;
    }

    // Opens a menu button's menu.
    static QMenu* open(MenuButton* button)
    {
        click(button);
        return button->openMenu();
    }

    // Opens a dot's menu with a right click.
    static QMenu* open(PortDot* dot)
    {
        rightClick(dot);
        return static_cast<QMenu*>(dot->openMenu());
    }

    // Presses the slider at the fraction of its width, drags to `to` (when given) and lets go.
    static void slide(VolumeSlider* slider, double from, std::optional<double> to = {})
    {
        const auto at = [&](double f) {
            return QPoint(int(5 + f * (slider->width() - 10) + 0.5), slider->height() / 2);
        };
        QTest::mousePress(slider, Qt::LeftButton, {}, at(from));
        if (to)
            QTest::mouseMove(slider, at(*to));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, at(to.value_or(from)));
        settle();
    }

    // The store's clock moves on by one meter tick while the machine plays.
    void meterTick()
    {
        machine->stepSeconds(1.0 / 12);
        advance(1.0 / 12);
    }

    Uuid id;
};
