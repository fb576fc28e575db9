#include "App/MenuBarMenu.h"

#include "Model/RouterStore.h"

#include <QTimer>

namespace {
// A title shown as it is: "&" marks no shortcut.
QString verbatim(const std::string& text) { return QString::fromStdString(text).replace('&', "&&"); }
}

MenuBarMenu::MenuBarMenu(
    RouterStore& store, std::function<void()> openMainWindow, std::function<void()> quit, QWidget* parent)
    : QMenu(parent)
    , store_(store)
    , openMainWindow_(std::move(openMainWindow))
    , quit_(std::move(quit))
{
    setTitle(QStringLiteral("Tavrine"));
    connect(&store_, &RouterStore::configsChanged, this, &MenuBarMenu::scheduleRebuild);
    connect(&store_, &RouterStore::runtimesChanged, this, &MenuBarMenu::scheduleRebuild);
    connect(&store_, &RouterStore::statusesChanged, this, &MenuBarMenu::scheduleRebuild);
    rebuild();
}

void MenuBarMenu::scheduleRebuild()
{
    // Several publications of one operation make one rebuild; an action being triggered is never
    // deleted under its own feet.
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildPending_ = false;
        rebuild();
    });
}

QAction* MenuBarMenu::addCommand(QMenu& menu, const QString& title, std::function<void()> work)
{
    QAction* action = menu.addAction(title);
    connect(action, &QAction::triggered, this, [this, work = std::move(work)] {
        QTimer::singleShot(0, this, work);
    });
    return action;
}

void MenuBarMenu::rebuild()
{
    clear();
    // clear() drops the submenus' entries but not the submenus themselves.
    for (QMenu* submenu : findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        submenu->deleteLater();
    QAction* open = addCommand(*this, QStringLiteral("打开 Tavrine"), openMainWindow_);
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    addSeparator();
    for (const auto& config : store_.configs())
        addDevice(config);
    if (store_.configs().empty())
        addCommand(*this, QStringLiteral("新建虚拟设备"), [this] { store_.addDevice(); });
    addCommand(*this, QStringLiteral("打开录音文件夹"), [this] { store_.revealRecordings(); });
    addSeparator();
    QAction* quit = addCommand(*this, QStringLiteral("退出 Tavrine"), quit_);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void MenuBarMenu::addDevice(const VirtualDeviceConfig& config)
{
    QMenu* device = addMenu(verbatim(config.name));
    const Uuid id = config.id;
    addCommand(*device, config.enabled ? QStringLiteral("关闭设备") : QStringLiteral("启用设备"),
        [this, id] { store_.toggleEnabled(id); });
    const bool muted = config.muteSources;
    addCommand(*device, muted ? QStringLiteral("取消静音原声") : QStringLiteral("静音原声"),
        [this, id, muted] { store_.setMuteSources(id, !muted); });
    if (const auto runtime = store_.runtimes().find(id); runtime != store_.runtimes().end())
        device->addAction(QStringLiteral("%1 in / %2 out")
                              .arg(runtime->second.inputChannels)
                              .arg(runtime->second.outputChannels))
            ->setEnabled(false);
    const auto status = store_.statuses().find(id);
    const std::string label = status == store_.statuses().end() ? "未启用" : status->second.label();
    device->addAction(verbatim(label))->setEnabled(false);
}
