/*
 * Keeps the menu in step with the store. The three change signals only schedule a rebuild, and a
 * rebuild clears the menu and fills it from items(). items() lists the open command, one submenu
 * per device built by device(), and the trailing commands. The first and last actions are new
 * after every rebuild, so they get the open and quit key hints each time.
 */
#include "App/MenuBarMenu.h"

#include "Model/RouterStore.h"

#include <QTimer>

#include <utility>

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
    // Built once at construction, so the menu has items before the store publishes any change.
    rebuild();
}

void MenuBarMenu::scheduleRebuild()
{
    // Several publications of one operation make one rebuild; an action being triggered is never
    // deleted under its own feet.
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    // With the menu as context the queued rebuild is dropped if the menu is destroyed first; the
    // flag is cleared before rebuilding, so a change published during the rebuild schedules a
    // fresh one.
    QTimer::singleShot(0, this, [this] {
        rebuildPending_ = false;
        rebuild();
    });
}

void MenuBarMenu::rebuild()
{
    clear();
    // clear() drops the submenus' entries but not the submenus themselves.
    for (QMenu* submenu : findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        submenu->deleteLater();
    MenuItem::fill(*this, items());
    // Shown as hints only: the keys have one owner for the whole application.
    for (auto [item, key] :
        { std::pair { actions().constFirst(), openKey() }, { actions().constLast(), quitKey() } }) {
        item->setShortcut(key);
        // WidgetShortcut keeps each key to the action's own widget, so the hints do not compete
        // with the application-wide key owner.
        item->setShortcutContext(Qt::WidgetShortcut);
    }
}

std::vector<MenuItem> MenuBarMenu::items()
{
    std::vector<MenuItem> list { MenuItem::button(QStringLiteral("打开 Tavrine"), openMainWindow_),
        MenuItem::divider() };
    for (const auto& config : store_.configs())
        list.push_back(device(config));
    // The first-device button appears only when there are no devices at all.
    if (store_.configs().empty())
        list.push_back(MenuItem::button(QStringLiteral("新建虚拟设备"), [this] { store_.addDevice(); }));
    list.push_back(MenuItem::button(QStringLiteral("打开录音文件夹"), [this] { store_.revealRecordings(); }));
    list.push_back(MenuItem::divider());
    list.push_back(MenuItem::button(QStringLiteral("退出 Tavrine"), quit_));
    return list;
}

MenuItem MenuBarMenu::device(const VirtualDeviceConfig& config)
{
    // id and muted are copied into the lambdas, so the buttons stay valid when a later rebuild
    // replaces the configs.
    const Uuid id = config.id;
    const bool muted = config.muteSources;
    std::vector<MenuItem> children {
        MenuItem::button(config.enabled ? QStringLiteral("关闭设备") : QStringLiteral("启用设备"),
            [this, id] { store_.toggleEnabled(id); }),
        MenuItem::button(muted ? QStringLiteral("取消静音原声") : QStringLiteral("静音原声"),
            [this, id, muted] { store_.setMuteSources(id, !muted); }),
    };
    // The channel line appears only for a device with a runtime entry; the status line always
    // appears, reading 未启用 when the device has no status.
    if (const auto runtime = store_.runtimes().find(id); runtime != store_.runtimes().end())
        children.push_back(MenuItem::textLine(QStringLiteral("%1 in / %2 out")
                                                  .arg(runtime->second.inputChannels)
                                                  .arg(runtime->second.outputChannels)));
    const auto status = store_.statuses().find(id);
    children.push_back(MenuItem::textLine(
        QString::fromStdString(status == store_.statuses().end() ? "未启用" : status->second.label())));
    return MenuItem::submenu(QString::fromStdString(config.name), std::move(children));
}
