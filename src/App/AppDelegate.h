// The application's launch and its answers to the platform: only one copy runs, the window comes to
// the front, the store starts (its only start), and closing the last window does not quit.
#pragma once

#include <QObject>

#include <memory>

class MainWindow;
class RouterStore;
class SingleInstance;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // Runs before the store exists. False when another copy runs; it was asked to bring its window
    // forward and this process is to end. A build without a bundle identifier always goes on.
    bool singleInstanceGuard();
    // The rest of the launch once the window exists: the window to the front, the store's start,
    // the application icon; and the store's host calls (activation, termination, whether meters
    // have a window to show in).
    void applicationDidFinishLaunching(MainWindow& window, RouterStore& store);
    static bool applicationShouldTerminateAfterLastWindowClosed() { return false; }

    // The guard's lock and socket; none before the guard ran or when it let this copy go on
    // without one.
    SingleInstance* instance() const { return instance_.get(); }

private:
    std::unique_ptr<SingleInstance> instance_;
};
