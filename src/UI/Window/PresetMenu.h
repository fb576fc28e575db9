// The scenes menu at the end of the sidebar header: switch to, overwrite or delete a saved scene,
// save the current devices as a new scene under a typed name, export and import the scene list.
// The store does the work and reports the outcome; the menu only offers it and collects the name.
#pragma once

#include "Model/Preset.h"
#include "UI/Controls/MenuButton.h"
#include "UI/Window/PresetSavePopover.h"

#include <QPointer>

#include <vector>

class RouterStore;

class PresetMenu : public MenuButton {
    Q_OBJECT
public:
    explicit PresetMenu(RouterStore& store, QWidget* parent = nullptr);

    // The name offered for a new scene: "预设 k" for the first k from the number of scenes plus
    // one that no scene is called, so that saving under it never replaces a scene unasked.
    static QString defaultName(const std::vector<Preset>& presets);

    // "保存当前为预设…": the default name, then the save popover.
    void showSave();

    PresetSavePopover* savePopover() const { return savePopover_; }
    // The name typed last; kept while the popover is closed.
    const QString& newName() const { return newName_; }

private:
    std::vector<MenuItem> items();

    RouterStore& store_;
    QPointer<PresetSavePopover> savePopover_;
    QString newName_;
};
