// When one of the program's dialogs closes, the window it belonged to takes the keyboard again. A
// window manager does this on a desktop; without one the keyboard stays on the root window and no
// key reaches the program until a click. One watcher for every dialog: the delete confirmation,
// the alerts and the file dialogs alike.
#pragma once

#include <QObject>

class DialogKeyboard : public QObject {
    Q_OBJECT
public:
    // Watches the whole application while it lives.
    explicit DialogKeyboard(QObject* parent = nullptr);
    ~DialogKeyboard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
