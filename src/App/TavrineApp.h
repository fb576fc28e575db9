// The application: the window "main" with its menu commands, the menu-bar icon with its menu, the
// store behind both, and the platform services the store asks of its host, all on one QApplication.
#pragma once

#include <QObject>

#include <memory>

class AppDelegate;
class MainWindow;
class MenuBarMenu;
class QApplication;
class QSystemTrayIcon;
class RouterStore;

class TavrineApp : public QObject {
    Q_OBJECT
public:
    // Runs the application until it quits; the process's exit code.
    static int main(int argc, char** argv);
    // What main sets up for the whole application once it exists: the dark appearance, Qt's own
    // texts in Chinese, and running on when the last window closes.
    static void prepare(QApplication& app);

    TavrineApp(AppDelegate& delegate, RouterStore& store);
    ~TavrineApp() override;

    MainWindow& window() const { return *window_; }
    // The menu-bar icon; none where the desktop has no tray.
    QSystemTrayIcon* tray() const { return tray_; }

    // Ends the application like its quit command.
    static void quit();

private:
    void installHostServices(AppDelegate& delegate);
    void showTrayIcon(RouterStore& store);

    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<MenuBarMenu> trayMenu_;
    QSystemTrayIcon* tray_ = nullptr;
};
