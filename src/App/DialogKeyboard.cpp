#include "App/DialogKeyboard.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

DialogKeyboard::DialogKeyboard(QObject* parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

DialogKeyboard::~DialogKeyboard()
{
    qApp->removeEventFilter(this);
}

bool DialogKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow() && dialog->parentWidget()) {
            QWidget* window = dialog->parentWidget()->window();
            // Once the dialog has let go of the window: a modal one still holds it while hiding.
            QTimer::singleShot(0, window, [window] {
                if (window->isVisible())
                    window->activateWindow();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}
