/*
 * A toolbar button that opens a menu of the store's presets, rebuilt from the store on each click.
 * Each preset offers apply, overwrite and delete, and the menu also offers save, export and
 * import. Menu commands are queued until the menu has closed. Saving opens a popover under the
 * button, seeded with the first free default name.
 */
#include "UI/PresetMenu.h"

#include "Model/RouterStore.h"
#include "UI/Fonts.h"
#include "UI/PresetSavePopover.h"
#include "UI/Theme.h"

#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <algorithm>

namespace {
// A title shown as it is: "&" marks no shortcut.
QString verbatim(const std::string& text) { return QString::fromStdString(text).replace('&', "&&"); }
}

PresetMenu::PresetMenu(RouterStore& store, QWidget* parent)
    : SymbolButton(QStringLiteral("square.stack.3d.up"), 11, Theme::textDim(), parent)
    , store_(store)
{
    setFrame(QSize(18, SymbolButton::symbolSide(11)));
    setToolTip(QStringLiteral("预设 / 场景"));
    connect(this, &QAbstractButton::clicked, this, &PresetMenu::openMenu);
}

QString PresetMenu::defaultName(const std::vector<Preset>& presets)
{
    // Counting starts at one past the number of presets and goes up until no preset has the name:
    // with two presets named 预设 2 and 预设 3, k starts at 3, which is taken, so the result is 预设 4.
    for (size_t k = presets.size() + 1;; ++k) {
        const std::string name = "预设 " + std::to_string(k);
        if (std::ranges::none_of(presets, [&](const Preset& p) { return p.name == name; }))
            return QString::fromStdString(name);
    }
}

void PresetMenu::openMenu()
{
    // Only one preset menu is open at a time, and the new one is built from the store as it is
    // now.
    if (menu_)
        menu_->close();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fill(*menu);
    menu_ = menu;
    menu->popup(mapToGlobal(QPoint(0, height() + 2)));
}

void PresetMenu::fill(QMenu& menu)
{
    // Actions run after the menu closed: they change the scenes the menu was built from.
    const auto command = [this](QMenu& into, const QString& title, std::function<void()> work) {
        connect(into.addAction(title), &QAction::triggered, this, [this, work] { QTimer::singleShot(0, this, work); });
    };
    menu.addSection(QStringLiteral("切换预设"));
    if (store_.presets().empty())
        menu.addAction(QStringLiteral("还没有预设"))->setEnabled(false);
    for (const Preset& preset : store_.presets()) {
        QMenu* scene = menu.addMenu(verbatim(preset.name));
        QAction* summary = scene->addAction(verbatim(preset.summary()));
        summary->setEnabled(false);
        summary->setFont(Fonts::system(10));
        scene->addSeparator();
        // The preset is copied into the command, so it applies the scene as listed when the menu
        // was built.
        command(*scene, QStringLiteral("应用"), [this, preset] { store_.applyPreset(preset); });
        command(*scene, QStringLiteral("用当前配置覆盖"), [this, name = preset.name] { store_.savePreset(name); });
        command(*scene, QStringLiteral("删除"), [this, id = preset.id] { store_.deletePreset(id); });
    }
    menu.addSeparator();
    command(menu, QStringLiteral("保存当前为预设…"), [this] { showSave(); });
    menu.addSeparator();
    command(menu, QStringLiteral("导出预设…"), [this] { store_.exportPresets(); });
    command(menu, QStringLiteral("导入预设…"), [this] { store_.importPresets(); });
}

void PresetMenu::showSave()
{
    // Each save starts again from a free default name.
    newName_ = defaultName(store_.presets());
    if (savePopover_)
        savePopover_->close();
    auto* popover = new PresetSavePopover(
        newName_, [this](const QString& name) { newName_ = name; },
        [this](const QString& name) { store_.savePreset(name.toStdString()); }, this);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    savePopover_ = popover;
    popover->showAt(this, Popover::Edge::below);
    // With the name selected, typing replaces it.
    popover->nameField()->setFocus();
    popover->nameField()->selectAll();
}
