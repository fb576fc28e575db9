#include "App/MainWindow.h"

#include "App/MenuBarMenu.h"
#include "Model/RouterStore.h"
#include "UI/ContentView.h"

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

    appMenu_ = new MenuBarMenu(
        store, [this] { bringToFront(); }, std::move(quit), this);
    menuBar()->addMenu(appMenu_);
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件"));
    newDevice_ = file->addAction(QStringLiteral("新建虚拟设备"), [&store] { store.addDevice(); });
    newDevice_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    QMenu* view = menuBar()->addMenu(QStringLiteral("显示"));
    refresh_ = view->addAction(QStringLiteral("刷新设备与 App"), [&store] { store.refreshEnvironment(); });
    refresh_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
}

void MainWindow::bringToFront()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

bool MainWindow::isShown() const
{
    return isVisible() && !isMinimized();
}
