/*
 * Builds the main window around one ContentView on the store and then adds its commands. These are
 * the open and quit actions that AppKeys runs from its keys, the menu-bar menu as first menu, and
 * File and View menus whose items call the store directly. AppKeys and DialogKeyboard are children
 * of the window, so they watch the application for as long as it lives.
 */
#include "App/MainWindow.h"

#include "App/AppKeys.h"
#include "App/DialogKeyboard.h"
#include "App/MenuBarMenu.h"
#include "Model/RouterStore.h"
#include "UI/Window/ContentView.h"

#include <QMenuBar>

MainWindow::MainWindow(RouterStore& store, std::function<void()> quit, QWidget* parent)
    : QMainWindow(parent)
    , content_(new ContentView(store, this))
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Tavrine"));
    setMinimumSize(smallestSize);
    resize(startSize);
    setCentralWidget(content_);

    // The menu's items show Ctrl+O and Ctrl+Q; these two are what the keys run, from anywhere in
    // the program.
    open_ = new QAction(QStringLiteral("打开 Tavrine"), this);
    connect(open_, &QAction::triggered, this, &MainWindow::bringToFront);
    quit_ = new QAction(QStringLiteral("退出 Tavrine"), this);
    // quit is copied into this connection here, before it is moved into the menu below; in the
    // other order this connection would get an empty function.
    connect(quit_, &QAction::triggered, this, quit);
    new AppKeys(open_, quit_, this);
    new DialogKeyboard(this);

    appMenu_ = new MenuBarMenu(
        store, [this] { bringToFront(); }, std::move(quit), this);
    menuBar()->addMenu(appMenu_);
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件"));
    // These lambdas hold a reference to the store, which must outlive the window.
    newDevice_ = file->addAction(QStringLiteral("新建虚拟设备"), [&store] { store.addDevice(); });
    newDevice_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    QMenu* view = menuBar()->addMenu(QStringLiteral("显示"));
    refresh_ = view->addAction(QStringLiteral("刷新设备与 App"), [&store] { store.refreshEnvironment(); });
    refresh_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
}

void MainWindow::bringToFront()
{
    // A minimised window needs showNormal to come back; show alone would leave it minimised.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::setMenuInTray(bool inTray)
{
    // Hides only the menu's entry in the menu bar; the menu object and its rebuilds go on.
    appMenu_->menuAction()->setVisible(!inTray);
}

bool MainWindow::isShown() const
{
    return isVisible() && !isMinimized();
}
