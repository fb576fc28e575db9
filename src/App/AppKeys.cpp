#include "App/AppKeys.h"

#include "App/MenuBarMenu.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>

AppKeys::AppKeys(QAction* open, QAction* quit, QObject* parent)
    : QObject(parent)
    , open_(open)
    , quit_(quit)
{
    qApp->installEventFilter(this);
}

AppKeys::~AppKeys()
{
    qApp->removeEventFilter(this);
}

QAction* AppKeys::commandFor(const QKeyEvent& key) const
{
    const QKeySequence pressed(key.keyCombination());
    if (pressed == MenuBarMenu::openKey())
        return open_;
    if (pressed == MenuBarMenu::quitKey())
        return quit_;
    return nullptr;
}

bool AppKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    QAction* command = commandFor(*key);
    // A dialog waiting for an answer keeps its keys, as the window behind it is out of reach.
    if (!command || QApplication::activeModalWidget())
        return QObject::eventFilter(watched, event);
    // Claiming the override keeps every shortcut of the same key from acting; the press that
    // follows is then delivered and acted on here, whoever it was meant for.
    key->accept();
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
        // As choosing a menu item does, the key closes the open menus and popovers first.
        for (int i = 0; i < 16 && QApplication::activePopupWidget(); ++i)
            QApplication::activePopupWidget()->close();
        command->trigger();
    }
    return true;
}
