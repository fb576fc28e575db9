/*
 * Builds the scenes menu from the store's scenes each time it opens, and opens the naming popover
 * for a new scene. Each scene becomes a submenu whose actions call the store with a copy of the
 * scene, its name or its id. The save path offers a name no scene has and passes the popover's
 * name to the store.
 */
#include "UI/Window/PresetMenu.h"

#include "Model/RouterStore.h"
#include "UI/Style/Theme.h"
#include "UI/Window/PresetSavePopover.h"

#include <QLineEdit>

#include <algorithm>

PresetMenu::PresetMenu(RouterStore& store, QWidget* parent)
    : MenuButton(QStringLiteral("square.stack.3d.up"), 11, Theme::textDim(), parent)
    , store_(store)
{
    setFrame(QSize(18, SymbolButton::symbolSide(11)));
    setToolTip(QStringLiteral("预设 / 场景"));
    // Built afresh from the store's scenes each time the menu opens.
    setItems([this] { return items(); });
}

QString PresetMenu::defaultName(const std::vector<Preset>& presets)
{
    // Counting starts at the number of scenes plus one. With two scenes named for 1 and 3, k
    // starts at 3, which is taken, so 4 is offered. The loop ends because only finitely many names
    // are taken.
    for (size_t k = presets.size() + 1;; ++k) {
        const std::string name = "预设 " + std::to_string(k);
        if (std::ranges::none_of(presets, [&](const Preset& p) { return p.name == name; }))
            return QString::fromStdString(name);
    }
}

std::vector<MenuItem> PresetMenu::items()
{
    std::vector<MenuItem> list { MenuItem::header(QStringLiteral("切换预设")) };
    // With no scenes, a placeholder line is shown, and the save, export and import entries still
    // follow.
    if (store_.presets().empty())
        list.push_back(MenuItem::textLine(QStringLiteral("还没有预设")));
    // The actions capture the store itself rather than this. "Apply" holds a copy of the scene as
    // it was when the menu was built, "overwrite" holds only its name, and "delete" holds only its
    // id.
    RouterStore& store = store_;
    for (const Preset& preset : store_.presets())
        list.push_back(MenuItem::submenu(QString::fromStdString(preset.name),
            { MenuItem::textLine(QString::fromStdString(preset.summary()), 10), MenuItem::divider(),
                MenuItem::button(QStringLiteral("应用"), [&store, preset] { store.applyPreset(preset); }),
                MenuItem::button(QStringLiteral("用当前配置覆盖"),
                    [&store, name = preset.name] { store.savePreset(name); }),
                MenuItem::button(
                    QStringLiteral("删除"), [&store, id = preset.id] { store.deletePreset(id); }) }));
    list.insert(list.end(),
        { MenuItem::divider(), MenuItem::button(QStringLiteral("保存当前为预设…"), [this] { showSave(); }),
            MenuItem::divider(),
            MenuItem::button(QStringLiteral("导出预设…"), [&store] { store.exportPresets(); }),
            MenuItem::button(QStringLiteral("导入预设…"), [&store] { store.importPresets(); }) });
    return list;
}

void PresetMenu::showSave()
{
    // Every call offers a fresh default, so a name typed earlier lasts only until the next call.
    newName_ = defaultName(store_.presets());
    // A popover still open from an earlier call is closed first. Once delete-on-close has removed
    // one, the QPointer is null and this is skipped.
    if (savePopover_)
        savePopover_->close();
    auto* popover = new PresetSavePopover(
        newName_, [this](const QString& name) { newName_ = name; },
        [this](const QString& name) { store_.savePreset(name.toStdString()); }, this);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    savePopover_ = popover;
    popover->showAt(this, Popover::Edge::below);
    // The offered name is focused and selected, so typing replaces it at once.
    popover->nameField()->setFocus();
    popover->nameField()->selectAll();
}
