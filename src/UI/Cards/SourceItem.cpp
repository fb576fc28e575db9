/*
 * Builds the display row for each source key of a device. `make` picks the title, subtitle, icon
 * and activity by the kind of key, and `sourceItems` runs every key of the config's
 * `allSourceKeys` through it in order. Application icons come from the desktop's file icon for the
 * key's path and are kept in a per-path cache that lasts as long as the process.
 */
#include "UI/Cards/SourceItem.h"

#include "Model/RouterStore.h"
#include "Model/SourceKey.h"

#include <QFileIconProvider>
#include <QFileInfo>

#include <map>

SourceItem SourceItem::make(const RouterStore& store, const std::string& key)
{
    SourceItem item;
    item.key = key;
    // Keys are told apart by form. The whole-system key has a fixed title. Keys starting with
    // "input:" are hardware inputs and are marked active without asking the store. Any other key
    // is taken as an application path, so it also gets an icon.
    if (key == SourceKey::systemGlobal) {
        item.title = QStringLiteral("Pass-Thru");
        item.subtitle = QStringLiteral("整个系统 · 所有 App 的声音");
        item.isActive = store.isSourceActive(key);
    } else if (key.starts_with("input:")) {
        item.title = QString::fromStdString(store.displayName(key));
        item.subtitle = QStringLiteral("音频输入 · 硬件设备");
        item.isActive = true;
    } else {
        item.title = QString::fromStdString(store.displayName(key));
        item.subtitle = QStringLiteral("App · 只抓这个 App 的声音");
        item.icon = applicationIcon(key);
        item.isActive = store.isSourceActive(key);
    }
    return item;
}

QPixmap SourceItem::applicationIcon(const std::string& path)
{
    // Entries are never dropped. A path with no icon is stored as a null pixmap, so the provider
    // is asked at most once per path.
    static std::map<std::string, QPixmap> cache;
    auto it = cache.find(path);
    if (it == cache.end()) {
        static QFileIconProvider provider;
        const QIcon icon = provider.icon(QFileInfo(QString::fromStdString(path)));
        // The icon is rendered at 40×40 logical size for a device pixel ratio of 2.0, which is
        // 80×80 device pixels.
        it = cache.emplace(path, icon.isNull() ? QPixmap() : icon.pixmap(QSize(40, 40), 2.0)).first;
    }
    return it->second;
}

std::vector<SourceItem> sourceItems(const RouterStore& store, const VirtualDeviceConfig& cfg)
{
    std::vector<SourceItem> items;
    for (const auto& key : cfg.allSourceKeys())
        items.push_back(SourceItem::make(store, key));
    return items;
}
