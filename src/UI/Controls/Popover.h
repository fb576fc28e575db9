// A popover: a frameless popup panel shown next to the control it belongs to. A click outside or
// Escape closes it (the platform's popup behaviour); an Escape for a list or menu open on top of it
// closes only that. Closing emits `closed` once. While it is open it keeps its place beside the
// control and on the screen, as the control moves or its own size changes.
//
// Like a dialog, it takes the keyboard: every button, switch, field and picker in it is reached
// with Tab and Shift+Tab, in the order they are laid out and round again; Space presses the focused
// button or flips the focused switch, and Return presses the focused button, as a dialog's focused
// button is its default. Opening it gives the keyboard to its first control; closing it gives the
// keyboard back to where it was.
#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>

class Popover : public QFrame {
    Q_OBJECT
public:
    enum class Edge { below, above, right, left };

    explicit Popover(QWidget* parent = nullptr);

    // Shows the popover beside the anchor's rectangle, kept on the anchor's screen; it follows the
    // anchor while the window's layout moves it.
    void showAt(QWidget* anchor, Edge edge = Edge::below);
    // Shows it beside a rectangle given in global coordinates.
    void showAtGlobal(const QRect& anchor, Edge edge = Edge::below);

signals:
    void closed();
    // The press that closed the popover landed on its anchor. That press is never handed on to the
    // anchor (platforms differ in whether they would), so an anchor that should act on it as well
    // does so through this signal.
    void anchorPressed();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Moves the popover beside the anchor's current rectangle, inside the screen's available area.
    void place();
    QRect anchorRect() const;
    void watchAnchor(QWidget* anchor);
    void unwatchAnchor();
    // Shows the popover where `place` puts it and gives its first control the keyboard.
    void open();
    // The buttons in the window stay out of its Tab chain; in here they join it.
    void letButtonsTakeKeyboard();
    // The controls that Tab visits, in that order: as they are laid out, top to bottom and left to
    // right, hidden and disabled ones included.
    QList<QWidget*> keyboardControls() const;
    // Shown and enabled.
    bool takesKeyboardNow(const QWidget* control) const;

    QPointer<QWidget> anchor_;
    QRect globalAnchor_; // the anchor's rectangle when no anchor widget is given
    Edge edge_ = Edge::below;
    // The anchor and its ancestors: a move of any of them moves the anchor on screen.
    QList<QPointer<QWidget>> watched_;
    // The key being pressed went down while another popup lay on top of this one.
    bool keyForPopupOnTop_ = false;
};
