// A device's canvas on screen for the real store: shown in its own active window, with the
// workspace, the permissions, alerts and relaunches recorded rather than acted on, and a resources
// folder of its own for driver copies.
#pragma once

#include "UiFixture.h"

#include "Model/DriverRebootFlag.h"
#include "Platform/Alerts.h"
#include "Platform/AppRelauncher.h"
#include "Platform/MainQueue.h"
#include "Platform/PermissionService.h"
#include "Platform/Sim/SimulatedPermissions.h"
#include "Platform/Workspace.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Controls/Popover.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <QScreen>
#include <QTest>

#include <chrono>
#include <memory>
#include <thread>

class DeviceCanvasFixture : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        desktop = std::make_shared<RecordingWorkspace>();
        installWorkspace(desktop);
        alertsShown = std::make_shared<RecordingAlerts>();
        installAlerts(alertsShown);
        relauncher = std::make_shared<RecordingRelauncher>();
        installAppRelauncher(relauncher);
        resources = std::make_unique<TempFolder>("resources");
        resourcesEnv.emplace("TAVRINE_RESOURCES", resources->path().c_str());
        DriverRebootFlag::store(false);
    }

    void TearDown() override
    {
        canvas.reset();
        installPermissionService(nullptr);
        resourcesEnv.reset();
        DriverRebootFlag::store(false);
        UiFixture::TearDown();
        MainQueue::runPending();
    }

    void addDriverCopy(const std::string& name) { std::filesystem::create_directories(resources->path() / name); }

    // Runs the work a finished installation handed to the main thread, waiting for it a while.
    static void awaitMainQueue()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (MainQueue::runPending() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        settle();
    }

    // The canvas of the store's first device on a started store with its real engines; the
    // permissions, when given, are the ones the store finds at its start.
    CanvasView& showCanvas(const std::string& machineName = "default",
        std::optional<SimulatedPermissions::Script> script = std::nullopt)
    {
        canvas.reset();
        permissions = std::make_shared<SimulatedPermissions>(script.value_or(SimulatedPermissions::Script {}));
        installPermissionService(permissions);
        // The store's own engines: recording needs the mixer engine itself.
        store.reset();
        forgetFiles();
        useMachine(machineName);
        makeStore().start();
        return showCanvasOf(store->configs().front().id);
    }

    CanvasView& showCanvasOf(const Uuid& id)
    {
        canvas.reset();
        canvas = std::make_unique<CanvasView>(*store, id);
        canvas->resize(1200, 760);
        canvas->show();
        canvas->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(canvas.get()));
        settle();
        return *canvas;
    }

    // A shot of a piece of the canvas as it shows there, on the canvas's own background.
    QString saveCanvasPart(QWidget& part, const QString& name)
    {
        const QString dir = QStringLiteral(TAVRINE_BINARY_DIR) + "/screenshots";
        QDir().mkpath(dir);
        const QString path = dir + "/" + name + ".png";
        canvas->grab(QRect(part.mapTo(canvas.get(), QPoint(0, 0)), part.size())).save(path);
        return path;
    }

    Uuid deviceID() const { return canvas->configID(); }
    VirtualDeviceConfig device() const { return *store->config(deviceID()); }

    // A click outside the popover, delivered to it as the window system delivers it to an open
    // popup.
    static void clickOutside(Popover* popover)
    {
        QTest::mouseClick(popover, Qt::LeftButton, {}, QPoint(-30, -30));
        settle();
    }

    // A left click on the widget's middle delivered to its window, as the window system delivers
    // it: an open popup sees it first.
    static void clickThroughWindow(QWidget* widget)
    {
        QWidget* window = widget->window();
        QTest::mouseClick(
            window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, widget->rect().center()));
        settle();
    }

    // The popover hangs below the anchor, centred on it as far as the screen allows, and lies
    // wholly on the screen.
    static void expectHangsBelow(const Popover* popover, const QWidget* anchor)
    {
        const QRect a(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        const QRect p = popover->geometry();
        const QRect screen = popover->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(p)) << "popover " << rectText(p) << " screen " << rectText(screen);
        if (p.bottom() < screen.bottom())
            EXPECT_EQ(p.top(), a.bottom() + 6) << "anchor " << rectText(a);
        if (p.left() > screen.left() && p.right() < screen.right())
            EXPECT_NEAR(p.center().x(), a.center().x(), 1) << "anchor " << rectText(a);
    }

    static std::string rectText(const QRect& r)
    {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
            + std::to_string(r.height());
    }

    std::shared_ptr<RecordingWorkspace> desktop;
    std::shared_ptr<SimulatedPermissions> permissions;
    std::shared_ptr<RecordingAlerts> alertsShown;
    std::shared_ptr<RecordingRelauncher> relauncher;
    std::unique_ptr<TempFolder> resources;
    std::optional<ScopedEnv> resourcesEnv;
    std::unique_ptr<CanvasView> canvas;
};
