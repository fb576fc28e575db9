/*
 * Carries the launch in two steps. singleInstanceGuard runs first and may end this copy.
 * applicationDidFinishLaunching then wires the guard's raise requests, the store's window probe,
 * activation and termination to the window and store, and starts the store. The window is held
 * through a QPointer, so the probe and the quit handler see a destroyed window as absent instead
 * of touching it.
 */
#include "App/AppDelegate.h"

#include "App/MainWindow.h"
#include "App/SingleInstance.h"
#include "Model/RouterStore.h"
#include "Platform/RunningApplications.h"
#include "UI/Style/Symbols.h"
#include "UI/Style/Theme.h"
#include "UI/Window/ContentView.h"

#include <QApplication>
#include <QPointer>
#include <QStandardPaths>

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
{
}

AppDelegate::~AppDelegate() = default;

bool AppDelegate::singleInstanceGuard()
{
    const std::string bundle = runningApplications().mainBundleIdentifier();
    // With no bundle identifier no lock is made, instance_ stays null and the launch goes on.
    if (bundle.empty())
        return true;
    instance_ = std::make_unique<SingleInstance>(
        QString::fromStdString(bundle), QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    return instance_->acquire();
}

void AppDelegate::applicationDidFinishLaunching(MainWindow& window, RouterStore& store)
{
    QPointer<MainWindow> main(&window);
    // instance_ is null here when the guard found no bundle identifier, so no raise requests are
    // forwarded.
    if (instance_)
        connect(instance_.get(), &SingleInstance::raiseRequested, &window, &MainWindow::bringToFront);
    store.setWindowVisibilityProbe([main] { return main && main->isShown(); });
    // The store is the connection's context object, so the connection ends when the store is
    // destroyed and the captured reference is not used after that.
    connect(qApp, &QGuiApplication::applicationStateChanged, &store, [&store](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            store.applicationDidBecomeActive();
    });
    // Every quit ends here (the commands, the keys, SIGTERM and SIGINT): a name still being typed is
    // kept, as a click elsewhere keeps it, before the store is told the application terminates.
    connect(qApp, &QCoreApplication::aboutToQuit, &store, [main, &store] {
        if (main)
            main->content()->finishEdits();
        store.applicationWillTerminate();
    });

    window.bringToFront();
    // The store starts only after its visibility probe and host connections are in place.
    store.start();
    QApplication::setWindowIcon(Symbols::icon(QStringLiteral("waveform.circle.fill"), Theme::accent(), 64));
}
