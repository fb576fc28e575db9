// The menu of the menu-bar icon (and of the window's "Tavrine" menu where the desktop has no tray):
// open the window, every virtual device with its switches, channel counts and status, a first
// device when there is none, the recordings folder, and quit. It follows the store's configs,
// runtimes and statuses.
#pragma once

#include "Model/VirtualDeviceConfig.h"
#include "UI/Controls/MenuItem.h"

#include <QMenu>

#include <functional>

class RouterStore;

class MenuBarMenu : public QMenu {
    Q_OBJECT
public:
    MenuBarMenu(RouterStore& store, std::function<void()> openMainWindow, std::function<void()> quit,
        QWidget* parent = nullptr);

    // Builds the items afresh from the store (also done on every change it follows).
    void rebuild();

    // The keys shown beside the open and quit items. The application's key owner (AppKeys) runs
    // them, also while this menu is open.
    static QKeySequence openKey() { return QKeySequence(Qt::CTRL | Qt::Key_O); }
    static QKeySequence quitKey() { return QKeySequence(Qt::CTRL | Qt::Key_Q); }

private:
    void scheduleRebuild();
    std::vector<MenuItem> items();
    MenuItem device(const VirtualDeviceConfig& config);

    RouterStore& store_;
    std::function<void()> openMainWindow_;
    std::function<void()> quit_;
    bool rebuildPending_ = false;
};
