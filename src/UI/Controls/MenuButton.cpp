/*
 * Each click closes any menu still open, then opens a new one just below the button. The menu
 * deletes itself on close, which leaves menu_ null.
 */
#include "UI/Controls/MenuButton.h"

#include <QMenu>

MenuButton::MenuButton(const QString& symbol, double points, const QColor& color, QWidget* parent)
    : SymbolButton(symbol, points, color, parent)
{
    connect(this, &QAbstractButton::clicked, this, &MenuButton::open);
}

void MenuButton::open()
{
    if (menu_)
        menu_->close();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (items_)
        MenuItem::fill(*menu, items_());
    menu_ = menu;
    // Two pixels below the button's bottom edge, at its left side, in screen coordinates.
    menu->popup(mapToGlobal(QPoint(0, height() + 2)));
}
