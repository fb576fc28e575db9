/*
 * Builds menu entries as plain values and turns a list of them into QMenu entries, recursing into
 * submenus. Every title passes through shown(), and each action runs from a queued call rather
 * than inside the menu's trigger.
 */
#include "UI/Controls/MenuItem.h"

#include "UI/Controls/ElidedLabel.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/Symbols.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>

MenuItem MenuItem::button(QString title, std::function<void()> action, QString symbol)
{
    // Brace order is kind, title, symbol, action, children; textPoints keeps its default 0.
    return { Kind::action, std::move(title), std::move(symbol), std::move(action), {} };
}

MenuItem MenuItem::textLine(QString title, double points)
{
    MenuItem line;
    line.kind = Kind::text;
    line.title = std::move(title);
    line.textPoints = points;
    return line;
}

MenuItem MenuItem::header(QString title) { return { Kind::section, std::move(title), {}, {}, {} }; }

MenuItem MenuItem::divider() { return { Kind::separator, {}, {}, {}, {} }; }

MenuItem MenuItem::submenu(QString title, std::vector<MenuItem> children, QString symbol)
{
    return { Kind::submenu, std::move(title), std::move(symbol), {}, std::move(children) };
}

// Doubling every '&' stops QMenu from taking the next character as a mnemonic, so "A&B" shows as
// typed.
QString MenuItem::shown(const QString& title, const QFontMetrics& metrics)
{
    // A tab would read as a shortcut column and a line break would make a two-line entry.
    return ElidedLabel::oneLine(title, metrics).replace('&', QStringLiteral("&&"));
}

void MenuItem::fill(QMenu& menu, const std::vector<MenuItem>& items)
{
    const QColor ink = menu.palette().color(QPalette::Text);
    // An empty symbol gives a null icon, so the entry shows none. Symbols are tinted in the menu's
    // text colour to match the titles.
    const auto icon = [&](const QString& symbol) { return symbol.isEmpty() ? QIcon() : Symbols::icon(symbol, ink, 16); };
    const QFontMetrics metrics = menu.fontMetrics();
    for (const auto& item : items) {
        switch (item.kind) {
        case Kind::action: {
            auto* a = menu.addAction(icon(item.symbol), shown(item.title, metrics));
            // Copied into the lambda because the list passed in may be a temporary, gone before
            // the entry is triggered.
            const auto run = item.action;
            // With the menu as context, the connection ends when the menu is destroyed.
            QObject::connect(a, &QAction::triggered, &menu, [run] {
                // Queued: the store call may rebuild the card that owns the menu.
                if (run)
                    QTimer::singleShot(0, [run] { run(); });
            });
            break;
        }
        case Kind::text: {
            // A positive textPoints gives the line its own system font, and the title is shortened
            // with that font's metrics so it matches what is drawn.
            const QFont font = item.textPoints > 0 ? Fonts::system(item.textPoints) : menu.font();
            auto* a = menu.addAction(shown(item.title, QFontMetrics(font)));
            // Disabled, so the line reads as text and cannot be triggered.
            a->setEnabled(false);
            if (item.textPoints > 0)
                a->setFont(font);
            break;
        }
        case Kind::section:
            menu.addSection(shown(item.title, metrics));
            break;
        case Kind::separator:
            menu.addSeparator();
            break;
        case Kind::submenu: {
            auto* sub = menu.addMenu(icon(item.symbol), shown(item.title, metrics));
            // Each submenu's children fill the QMenu that addMenu created under this one.
            fill(*sub, item.children);
            break;
        }
        }
    }
}
