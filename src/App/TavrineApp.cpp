/*
 * Starts the application and builds its shell. main names the application, creates the
 * QApplication, applies appearance and translations, and ends early when the delegate's guard
 * refuses. It then creates the shell over the shared store and runs the event loop. The shell owns
 * the window and the tray menu. It installs the file panel, alert, relaunch and workspace
 * services, and puts replacements in their place when it is destroyed.
 */
#include "App/TavrineApp.h"

#include "App/AppDelegate.h"
#include "App/DesktopWorkspace.h"
#include "App/InstanceRelauncher.h"
#include "App/MainWindow.h"
#include "App/MenuBarMenu.h"
#include "App/QtAlerts.h"
#include "App/QtFilePanels.h"
#include "App/QtTranslations.h"
#include "App/QuitSignals.h"
#include "App/TrayIcon.h"
#include "Model/EventLoopQueue.h"
#include "Model/RouterStore.h"
#include "UI/Style/DarkAppearance.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QSystemTrayIcon>

int TavrineApp::main(int argc, char** argv)
{
    // One settings file for every key ("sidebarWidth", "bn_16ch_reboot_needed").
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrine"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavrine"));
    QApplication app(argc, argv);
    prepare(app);

    AppDelegate delegate;
    // A refused guard ends the process with 0 before signal handlers, the queue or the store
    // exist.
    if (!delegate.singleInstanceGuard())
        return 0;
    QuitSignals quitSignals(&TavrineApp::quit);
    EventLoopQueue::install();

    RouterStore& store = RouterStore::shared();
    TavrineApp shell(delegate, store);
    delegate.applicationDidFinishLaunching(shell.window(), store);
    return app.exec();
}

void TavrineApp::prepare(QApplication& app)
{
    DarkAppearance::apply(app);
    QtTranslations::install(); // without the catalogue Qt's own texts stay English
    app.setQuitOnLastWindowClosed(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
}

// Queued, so a caller such as a menu action or the signal notifier finishes before the loop stops.
void TavrineApp::quit()
{
    // Leaves the event loop; aboutToQuit then shuts the store down.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

TavrineApp::TavrineApp(AppDelegate& delegate, RouterStore& store)
    : window_(std::make_unique<MainWindow>(store, &TavrineApp::quit))
{
    installHostServices(delegate);
    showTrayIcon(store);
}

// Swapping the services drops the Qt ones, whose parent getters refer to this object's window,
// before window_ is destroyed.
TavrineApp::~TavrineApp()
{
    // The services must not outlive the window and the lock they use.
    installFilePanels(std::make_shared<CancellingFilePanels>());
    installAlerts(std::make_shared<RecordingAlerts>());
    installAppRelauncher(std::make_shared<RecordingRelauncher>());
}

void TavrineApp::installHostServices(AppDelegate& delegate)
{
    // QPointer becomes null when the window is destroyed, so a getter that runs later yields no
    // dangling parent.
    QPointer<MainWindow> main(window_.get());
    // Dialogs get the window as parent only while it is visible; otherwise they open without one.
    const auto dialogParent
        = [main]() -> QWidget* { return main && main->isVisible() ? main.data() : nullptr; };
    installFilePanels(std::make_shared<QtFilePanels>(dialogParent));
    installAlerts(std::make_shared<QtAlerts>(dialogParent));
    // With a guard instance, relaunching goes through it; otherwise the process relaunches itself.
    if (delegate.instance())
        installAppRelauncher(std::make_shared<InstanceRelauncher>(*delegate.instance(), &TavrineApp::quit));
    else
        installAppRelauncher(std::make_shared<SelfRelauncher>(&TavrineApp::quit));
    if (!DesktopWorkspace::keepRecordingStandIn())
        installWorkspace(std::make_shared<DesktopWorkspace>());
}

void TavrineApp::showTrayIcon(RouterStore& store)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return; // the window's "Tavrine" menu holds the same items
    window_->setMenuInTray(true);
    trayMenu_ = std::make_unique<MenuBarMenu>(
        store, [this] { window_->bringToFront(); }, &TavrineApp::quit);
    tray_ = new QSystemTrayIcon(TrayIcon::icon(), this);
    tray_->setToolTip(QStringLiteral("Tavrine"));
    tray_->setContextMenu(trayMenu_.get());
    // A plain click (Trigger) pops the tray menu up at the pointer; the context menu already
    // serves the other button.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            trayMenu_->popup(QCursor::pos());
    });
    tray_->show();
}
