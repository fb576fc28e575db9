// The window "main": the editor's content, the menu bar with its two commands, and, as its first
// menu, the menu-bar menu, so that the menu stays at hand where the desktop shows no tray icon.
// Closing the window only hides it.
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

    ContentView* content() const { return content_; }
    MenuBarMenu* appMenu() const { return appMenu_; }
    QAction* newDeviceAction() const { return newDevice_; }
    QAction* refreshAction() const { return refresh_; }

private:
    ContentView* content_;
    MenuBarMenu* appMenu_;
    QAction* newDevice_;
    QAction* refresh_;
};
