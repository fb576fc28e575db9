// One entry of the canvas's menus as data, so a menu can be built, checked and shown from the same
// list: an action (with an optional symbol), a plain text line, a section header, a divider or a
// submenu. Titles are shown as given, on one line, a long one shortened.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class QFontMetrics;
class QMenu;

struct MenuItem {
    enum class Kind { action, text, section, separator, submenu };

    Kind kind = Kind::action;
    QString title;
    QString symbol; // none when empty
    std::function<void()> action;
    std::vector<MenuItem> children; // of a submenu
    double textPoints = 0; // a text line's own font size; 0 keeps the menu's

    static MenuItem button(QString title, std::function<void()> action, QString symbol = {});
    static MenuItem textLine(QString title, double points = 0);
    static MenuItem header(QString title);
    static MenuItem divider();
    static MenuItem submenu(QString title, std::vector<MenuItem> children, QString symbol = {});

    // Appends the items to the menu. An action runs after the menu has closed, so it may remove the
    // widget that opened the menu.
    static void fill(QMenu& menu, const std::vector<MenuItem>& items);
    // The title as a menu shows it verbatim (an "&" is not a shortcut mark), on one line, and a
    // long one shortened in the middle so that the menu stays on screen.
    static QString shown(const QString& title, const QFontMetrics& metrics);
};
