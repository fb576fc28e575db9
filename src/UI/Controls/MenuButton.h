// A borderless symbol button that opens a menu below itself, without a menu indicator. The menu is
// built afresh from the owner's list each time it opens.
#pragma once

#include "UI/Controls/MenuItem.h"
#include "UI/Controls/SymbolButton.h"

#include <QMenu>
#include <QPointer>

#include <functional>


class MenuButton : public SymbolButton {
    Q_OBJECT
public:
    using Items = std::function<std::vector<MenuItem>()>;

    MenuButton(const QString& symbol, double points, const QColor& color, QWidget* parent = nullptr);

    void setItems(Items items) { items_ = std::move(items); }
    // The menu while it is open.
    QMenu* openMenu() const { return menu_; }

private:
    void open();

    Items items_;
    QPointer<QMenu> menu_;
};
