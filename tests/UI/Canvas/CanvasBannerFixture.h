// The canvas banner over the real store: the strips it shows, their buttons, and a store started
// on state files laid out for it.
#pragma once

#include "UI/DeviceCanvasFixture.h"

#include "UI/Canvas/BannerStrip.h"
#include "UI/Canvas/CanvasBanner.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Window/ContentView.h"

#include <algorithm>
#include <functional>

class CanvasBannerFixture : public DeviceCanvasFixture {
protected:
    CanvasBanner& banner() { return *canvas->banner(); }

    // The strips shown, top to bottom, by their titles.
    QStringList shownStrips()
    {
        std::vector<std::pair<int, QString>> shown;
        for (auto* strip : { banner().unsavedStrip(), banner().restartStrip(), banner().driverStrip(),
                 banner().permissionStrip() })
            if (strip->isVisible())
                shown.emplace_back(strip->y(), strip->title());
        std::sort(shown.begin(), shown.end());
        QStringList titles;
        for (const auto& [y, title] : shown)
            titles << title;
        return titles;
    }

    void press(BannerStrip* strip, const QString& title)
    {
        ControlButton* button = strip->button(title);
        ASSERT_TRUE(button) << title.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    // The window shown 700 wide, where the strip's sentences wrap; the canvas it shows.
    static CanvasView* shownNarrow(ContentView& window)
    {
        window.resize(700, 700);
        window.show();
        settle();
        return qobject_cast<CanvasView*>(window.editor());
    }

    std::vector<std::string> openedURLs() const { return desktop->openedURLs(); }

    // A started store, every permission granted, on the state files that `lay` leaves in the
    // support folder once the last store has gone, showing its first device.
    void startOn(const std::function<void()>& lay)
    {
        canvas.reset();
        store.reset();
        std::filesystem::create_directories(appSupport());
        lay();
        permissions = std::make_shared<SimulatedPermissions>(SimulatedPermissions::Script {});
        installPermissionService(permissions);
        makeStore().start();
        showCanvasOf(store->configs().front().id);
    }

    const QString unsavedTitle = "更改不会被保存";
    const QString restartTitle = "BlackHole 16ch 已安装，需要重启 Mac 才能加载";
    const QString driverTitle = "未检测到 BlackHole 虚拟声卡";
    const QString permissionTitle = "缺少录音权限，虚拟设备会是静音的";
};
