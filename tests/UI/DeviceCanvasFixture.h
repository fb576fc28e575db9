// A device's canvas on screen for the real store: shown in its own active window, with the
// workspace and the permissions recorded rather than acted on.
#pragma once

#include "UiFixture.h"

#include "Platform/PermissionService.h"
#include "Platform/SimulatedPermissions.h"
#include "Platform/Workspace.h"
#include "UI/CanvasView.h"
#include "UI/Popover.h"

#include <QTest>

#include <memory>
#include <ostream>

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class DeviceCanvasFixture : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        desktop = std::make_shared<RecordingWorkspace>();
        installWorkspace(desktop);
    }

    void TearDown() override
    {
        canvas.reset();
        installPermissionService(nullptr);
        UiFixture::TearDown();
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

    Uuid deviceID() const { return canvas->configID(); }
    VirtualDeviceConfig device() const { return *store->config(deviceID()); }

    // A click outside the popover, delivered to it as the window system delivers it to an open
    // popup.
    static void clickOutside(Popover* popover)
    {
        QTest::mouseClick(popover, Qt::LeftButton, {}, QPoint(-30, -30));
        settle();
    }

    std::shared_ptr<RecordingWorkspace> desktop;
    std::shared_ptr<SimulatedPermissions> permissions;
    std::unique_ptr<CanvasView> canvas;
};
