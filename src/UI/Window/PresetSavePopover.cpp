/*
 * Lays out a title, a 200-wide name field and Cancel and Save buttons, and wires them to the two
 * callbacks. Every edit goes to onNameChanged. Save, or Return in the field, reads the text,
 * closes the popover, then hands the text to onSave. Cancel only closes.
 */
#include "UI/Window/PresetSavePopover.h"

#include "UI/Controls/StyledLabel.h"
#include "UI/Style/Fonts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PresetSavePopover::PresetSavePopover(const QString& name, std::function<void(const QString&)> onNameChanged,
    std::function<void(const QString&)> onSave, QWidget* parent)
    : Popover(parent)
    , field_(new QLineEdit(name, this))
    , cancel_(new QPushButton(QStringLiteral("取消"), this))
    , save_(new QPushButton(QStringLiteral("保存"), this))
{
    field_->setPlaceholderText(QStringLiteral("名称"));
    field_->setFixedWidth(200);
    // The name is handed on as typed: an empty or repeated name is not checked here.
    save_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(10);
    stack->addWidget(new StyledLabel(QStringLiteral("保存为预设"), Fonts::system(12, QFont::DemiBold),
        palette().color(QPalette::WindowText), this));
    stack->addWidget(field_);
    stack->addLayout(buttons);

    // The callback is copied into the lambda, so the caller's function object need not outlive the
    // constructor.
    connect(
        field_, &QLineEdit::textChanged, this, [onNameChanged](const QString& text) { onNameChanged(text); });
    // The text is copied before close, and onSave is a captured copy. So saving never reads the
    // field after the popover has closed.
    const auto save = [this, onSave] {
        const QString name = field_->text();
        close();
        onSave(name);
    };
    connect(save_, &QPushButton::clicked, this, save);
    // Return in the field is the popover's default action.
    connect(field_, &QLineEdit::returnPressed, this, save);
    connect(cancel_, &QPushButton::clicked, this, &QWidget::close);
}
