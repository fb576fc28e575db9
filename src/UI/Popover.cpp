/*
 * Places a frameless popup beside an anchor rectangle and paints it as a rounded dark panel with a
 * faint border. The popup is pulled back inside the available area of the screen under the
 * anchor's centre. showAt remembers the anchor widget, so a press on that widget while the popover
 * is open only closes the popover. Hiding emits closed.
 */
#include "UI/Popover.h"

#include "UI/Theme.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

Popover::Popover(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    // The corners outside the rounded panel stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setContentsMargins(1, 1, 1, 1);
}

void Popover::showAt(QWidget* anchor, Edge edge)
{
    showAtGlobal(QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()), edge);
    // Set after the call, since showAtGlobal clears it.
    anchor_ = anchor;
}

void Popover::showAtGlobal(const QRect& a, Edge edge)
{
    anchor_ = nullptr;
    // Sized to its contents first, so the centring below uses the real size.
    adjustSize();
    const QSize s = size();
    QPoint at;
    switch (edge) {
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
    if (QScreen* screen = QGuiApplication::screenAt(a.center())) {
        const QRect area = screen->availableGeometry();
        // qMax keeps the upper bound from falling below the lower one when the popover is wider
        // than the area, so it then starts at the area's left edge.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - s.width())));
        at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() - s.height())));
    }
    move(at);
    show();
}

void Popover::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::white(0.12), 1));
    p.setBrush(QColor::fromRgbF(0.16f, 0.17f, 0.19f));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void Popover::hideEvent(QHideEvent* e)
{
    QFrame::hideEvent(e);
    emit closed();
}

void Popover::mousePressEvent(QMouseEvent* e)
{
    // A press on the control that opened the popover only closes it; handed on to the control as
    // well, it would open the popover again at once.
    const QPoint global = e->globalPosition().toPoint();
    if (!rect().contains(e->position().toPoint()) && anchor_
        && QRect(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size()).contains(global))
        setAttribute(Qt::WA_NoMouseReplay);
    QFrame::mousePressEvent(e);
}
