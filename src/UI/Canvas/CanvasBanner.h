// The warning strips at the top of a device's canvas, in a fixed order: state files whose changes
// are not saved or that were set aside (unread, or holding what another program wrote), a
// loopback driver waiting for a restart of the machine, a missing loopback driver, missing
// recording permissions. Each shows while its condition holds and offers the fix in place.
#pragma once

#include <QWidget>

class BannerStrip;
class CanvasView;

class CanvasBanner : public QWidget {
    Q_OBJECT
public:
    CanvasBanner(CanvasView& canvas, QWidget* parent = nullptr);

    // The titles of the first strip: changes are not saved, or wait for another program to finish
    // writing a file, or (files set aside alone) what was saved before could not be read, or what
    // another program wrote was kept in a copy.
    static constexpr const char* unsavedTitle = "更改不会被保存";
    static constexpr const char* waitingTitle = "更改稍后保存";
    static constexpr const char* setAsideTitle = "之前保存的内容读不出来";
    static constexpr const char* keptTitle = "程序外写入的内容已另存一份";

    BannerStrip* unsavedStrip() const { return unsaved_; }
    BannerStrip* restartStrip() const { return restart_; }
    BannerStrip* driverStrip() const { return driver_; }
    BannerStrip* permissionStrip() const { return permission_; }

private:
    void refresh();

    CanvasView& canvas_;
    BannerStrip* unsaved_;
    BannerStrip* restart_;
    BannerStrip* driver_;
    BannerStrip* permission_;
};
