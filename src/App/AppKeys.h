// The program's own keys, Ctrl+O (open the window) and Ctrl+Q (quit), with one owner for the
// whole application. They act from any of its windows, popovers and open menus: an open popup
// holds the keyboard, and a menu bar that took the keys after a lone Alt would otherwise share them
// with the menu items that show them. The items show the keys as hints only.
#pragma once

#include <QObject>

class QAction;
class QKeyEvent;

class AppKeys : public QObject {
    Q_OBJECT
public:
    // Watches every key press of the application; `open` and `quit` are the commands the keys run.
    AppKeys(QAction* open, QAction* quit, QObject* parent = nullptr);
    ~AppKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* commandFor(const QKeyEvent& key) const;

    QAction* open_;
    QAction* quit_;
};
