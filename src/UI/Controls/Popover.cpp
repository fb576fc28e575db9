#include "UI/Controls/Popover.h"

#include "UI/Controls/ToggleSwitch.h"
#include "UI/Style/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <utility>

Popover::Popover(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setContentsMargins(1, 1, 1, 1);
}

void Popover::showAt(QWidget* anchor, Edge edge)
{
    unwatchAnchor();
    anchor_ = anchor;
    edge_ = edge;
    watchAnchor(anchor);
    open();
}

void Popover::showAtGlobal(const QRect& a, Edge edge)
{
    unwatchAnchor();
    anchor_ = nullptr;
    globalAnchor_ = a;
    edge_ = edge;
    open();
}

void Popover::open()
{
    adjustSize();
    place();
    show();
    // The first control takes the keyboard, as in a dialog; one that had it before keeps it. The
    // popup's own reason: the control that had the keyboard in the window does not take this for
    // leaving it.
    if (focusWidget())
        return;
    letButtonsTakeKeyboard();
    for (QWidget* control : keyboardControls())
        if (takesKeyboardNow(control)) {
            control->setFocus(Qt::PopupFocusReason);
            break;
        }
}

namespace {

void addPopoverControlsOf(const QWidget* parent, QList<QWidget*>& into);

// The widget itself when it takes the keyboard, else the controls inside it.
void addPopoverControls(QWidget* widget, QList<QWidget*>& into)
{
    if (widget->isWindow())
        return;
    if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
        into << widget;
    else
        addPopoverControlsOf(widget, into);
}

void addPopoverLaidOut(const QLayout* layout, QList<QWidget*>& widgets)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget())
            widgets << w;
        else if (const QLayout* inner = item->layout())
            addPopoverLaidOut(inner, widgets);
    }
}

void addPopoverControlsOf(const QWidget* parent, QList<QWidget*>& into)
{
    // The layout's order is the order on screen; children outside any layout follow.
    QList<QWidget*> children;
    if (parent->layout())
        addPopoverLaidOut(parent->layout(), children);
    for (QObject* o : parent->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !children.contains(w))
            children << w;
    for (QWidget* w : children)
        addPopoverControls(w, into);
}

}

QList<QWidget*> Popover::keyboardControls() const
{
    QList<QWidget*> controls;
    addPopoverControlsOf(this, controls);
    return controls;
}

bool Popover::takesKeyboardNow(const QWidget* control) const
{
    return control->isVisibleTo(this) && control->isEnabled();
}

void Popover::letButtonsTakeKeyboard()
{
    // By Tab only: a click leaves the keyboard where it was, as it always did.
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        if (button->focusPolicy() == Qt::NoFocus)
            button->setFocusPolicy(Qt::TabFocus);
}

bool Popover::focusNextPrevChild(bool next)
{
    // Tab goes round the popover's own controls in the order on screen, over those hidden or
    // disabled. Content rebuilt while it is open comes in at its place, and when the control with
    // the keyboard goes, the keyboard goes on from where it was.
    letButtonsTakeKeyboard();
    const QList<QWidget*> controls = keyboardControls();
    QWidget* current = focusWidget();
    while (current && current != this && !controls.contains(current))
        current = current->parentWidget();
    const qsizetype at = controls.indexOf(current);
    const qsizetype count = controls.size();
    for (qsizetype step = 1; step <= count; ++step) {
        const qsizetype i
            = at < 0 ? (next ? step - 1 : count - step) : (at + (next ? step : count - step)) % count;
        QWidget* target = controls[i];
        if (!takesKeyboardNow(target))
            continue;
        if (target == focusWidget()) {
            // Round to the control that has the keyboard (the only one there is): it now shows it.
            setAttribute(Qt::WA_KeyboardFocusChange);
            target->update();
        } else {
            target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        }
        break;
    }
    return true;
}

QRect Popover::anchorRect() const
{
    return anchor_ ? QRect(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size()) : globalAnchor_;
}

void Popover::place()
{
    const QRect a = anchorRect();
    const QSize s = size();
    QPoint at;
    switch (edge_) {
    case Edge::below:
        at = QPoint(a.center().x() - s.width() / 2, a.bottom() + 6);
        break;
    case Edge::above:
        at = QPoint(a.center().x() - s.width() / 2, a.top() - 6 - s.height());
        break;
    case Edge::right:
        at = QPoint(a.right() + 6, a.center().y() - s.height() / 2);
        break;
    case Edge::left:
        at = QPoint(a.left() - 6 - s.width(), a.center().y() - s.height() / 2);
        break;
    }
    // The anchor's screen; an anchor scrolled or moved off every screen keeps to its window's.
    QScreen* screen = QGuiApplication::screenAt(a.center());
    if (!screen && anchor_)
        screen = anchor_->screen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() + 1 - s.width())));
        at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() + 1 - s.height())));
    }
    if (pos() != at)
        move(at);
}

void Popover::watchAnchor(QWidget* anchor)
{
    for (QWidget* w = anchor; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        watched_.append(w);
        if (w->isWindow())
            break;
    }
}

void Popover::unwatchAnchor()
{
    for (const auto& w : std::as_const(watched_))
        if (w)
            w->removeEventFilter(this);
    watched_.clear();
}

bool Popover::eventFilter(QObject* watched, QEvent* event)
{
    // A key reaches a window first, before any list or menu on top has acted on it: a picker's list
    // closes on the shortcut check that precedes the press, and the press itself then comes down
    // to this popover through the picker.
    if (event->type() == QEvent::ShortcutOverride && watched->isWindowType())
        keyForPopupOnTop_ = QApplication::activePopupWidget() != this;
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && isVisible()
        && watched_.contains(qobject_cast<QWidget*>(watched)))
        place();
    return QFrame::eventFilter(watched, event);
}

void Popover::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    // Content that grows or shrinks while the popover is open keeps it centred on its anchor and
    // on the screen.
    if (isVisible())
        place();
}

void Popover::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::white(0.12), 1));
    p.setBrush(QColor::fromRgbF(0.16f, 0.17f, 0.19f));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void Popover::showEvent(QShowEvent* e)
{
    QFrame::showEvent(e);
    keyForPopupOnTop_ = false;
    qApp->installEventFilter(this);
}

void Popover::hideEvent(QHideEvent* e)
{
    QFrame::hideEvent(e);
    qApp->removeEventFilter(this);
    unwatchAnchor();
    emit closed();
}

void Popover::keyPressEvent(QKeyEvent* e)
{
    if (std::exchange(keyForPopupOnTop_, false) && e->matches(QKeySequence::Cancel)) {
        e->accept(); // that popup's Escape
        return;
    }
    // Return reaches the popover when the focused control leaves it: a button it presses, as a
    // dialog's focused button is its default; a switch leaves it alone.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && isVisible()) {
        auto* button = qobject_cast<QAbstractButton*>(focusWidget());
        if (button && button->isVisible() && button->isEnabled() && !button->isCheckable()
            && !qobject_cast<ToggleSwitch*>(button)) {
            e->accept();
            button->click();
            return;
        }
    }
    QFrame::keyPressEvent(e);
}

void Popover::mousePressEvent(QMouseEvent* e)
{
    // A press on the control that opened the popover closes it and goes no further on any
    // platform; handed on by some, it would open the popover again at once.
    const bool onAnchor = !rect().contains(e->position().toPoint()) && anchor_
        && anchorRect().contains(e->globalPosition().toPoint());
    if (onAnchor)
        setAttribute(Qt::WA_NoMouseReplay);
    QFrame::mousePressEvent(e);
    if (onAnchor)
        emit anchorPressed();
}
