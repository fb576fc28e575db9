// The window "main": the editor's content, the menu bar with its two commands, and, as its first
// menu, the menu-bar menu, so that the menu stays at hand where the desktop shows no tray icon.
// The menu's open and quit keys run the window's own two commands, from anywhere in the program and
// with or without that menu. Closing the window only hides it.
#pragma once

#include <QMainWindow>

#include <functional>

class ContentView;
class MenuBarMenu;
class RouterStore;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize smallestSize { 1180, 720 };
    static constexpr QSize startSize { 1320, 820 };

    MainWindow(RouterStore& store, std::function<void()> quit, QWidget* parent = nullptr);

    // Shows the window (again), restores it from the dock and makes it the active one.
    void bringToFront();
    // Whether the window is on screen and not minimised (the meters run only then).
    bool isShown() const;
    // A tray icon holds the menu-bar menu: the window's "Tavrine" menu is hidden.
    void setMenuInTray(bool inTray);

    ContentView* content() const { return content_; }
    MenuBarMenu* appMenu() const { return appMenu_; }
    QAction* newDeviceAction() const { return newDevice_; }
    QAction* refreshAction() const { return refresh_; }
    QAction* openAction() const { return open_; }
    QAction* quitAction() const { return quit_; }

private:
    ContentView* content_;
    MenuBarMenu* appMenu_;
    QAction* newDevice_;
    QAction* refresh_;
    QAction* open_;
    QAction* quit_;
};
