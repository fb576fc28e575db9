// The small popover under the scenes menu that asks for the name of a new scene.
#pragma once

#include "UI/Controls/Popover.h"

#include <functional>

class QLineEdit;
class QPushButton;

class PresetSavePopover : public Popover {
    Q_OBJECT
public:
    // `onSave` gets the name as typed; `onNameChanged` follows every edit.
    PresetSavePopover(const QString& name, std::function<void(const QString&)> onNameChanged,
        std::function<void(const QString&)> onSave, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return field_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    QLineEdit* field_;
    QPushButton* cancel_;
    QPushButton* save_;
};
