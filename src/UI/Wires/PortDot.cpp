/*
 * Paints the port dot and turns pointer input on it into coordinator calls. A left press only
 * marks the dot pressed. Moving 3 points from it starts a drag that updates the coordinator's
 * origin, move mode and canvas point on each move. On release, a drag ends at the pointer; a press
 * that never moved that far reports a tap with the port id. A secondary click builds a menu from
 * the stored entries.
 */
#include "UI/Wires/PortDot.h"

#include "UI/Controls/MenuItem.h"
#include "UI/Style/Theme.h"
#include "UI/Wires/PortDragCoordinator.h"

#include <QContextMenuEvent>
#include <QLineF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

PortDot::PortDot(PortDragCoordinator* coordinator, QString id, QWidget* parent)
    : QWidget(parent)
    , coordinator_(coordinator)
    , id_(std::move(id))
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("点击切换 · 拖到别的圆点上即可连线"));
}

void PortDot::setConnected(bool connected)
{
    // Both setters repaint only on a real change.
    if (connected == connected_)
        return;
    connected_ = connected;
    update();
}

void PortDot::setHighlighted(bool highlighted)
{
    if (highlighted == highlighted_)
        return;
    highlighted_ = highlighted;
    update();
}

void PortDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(side / 2.0, side / 2.0);
    // The dot has radius 3.5, about 7 points across. The highlight ring has radius 7.5 with a
    // 2-point pen, so its outer edge reaches 8.5 from the centre at 8 and is clipped by half a
    // point at the square's sides.
    p.setBrush(connected_ ? Theme::accent() : Theme::white(0.16));
    p.setPen(QPen(Theme::black(0.45), 0.6));
    p.drawEllipse(c, 3.5, 3.5);
    if (highlighted_) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Theme::accent(), 2));
        p.drawEllipse(c, 7.5, 7.5);
    }
}

void PortDot::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        // Ignored, so other buttons pass on to the parent widget.
        e->ignore();
        return;
    }
    pressed_ = true;
    dragging_ = false;
    pressGlobal_ = e->globalPosition();
}

void PortDot::mouseMoveEvent(QMouseEvent* e)
{
    if (!pressed_ || !coordinator_)
        return;
    // Distance is measured globally: from a press at (10,10), a move to (12,12) is about 2.8 and
    // does nothing, while a move to (12,13) is about 3.6 and starts the drag.
    if (!dragging_ && QLineF(pressGlobal_, e->globalPosition()).length() < dragThreshold)
        return;
    dragging_ = true;
    // Only the first drag move sets the origin; an origin already held is kept.
    if (!coordinator_->origin())
        coordinator_->setOrigin(id_);
    // Alt is what the footer hint names; many window managers keep Alt+drag, so Shift works too.
    coordinator_->setMoveMode(e->modifiers() & (Qt::AltModifier | Qt::ShiftModifier));
    coordinator_->setPoint(coordinator_->toCanvas(e->globalPosition()));
}

void PortDot::mouseReleaseEvent(QMouseEvent* e)
{
    // pressed_ is cleared before the coordinator check, so a lost coordinator cannot leave the dot
    // pressed.
    if (!pressed_ || e->button() != Qt::LeftButton)
        return;
    pressed_ = false;
    if (!coordinator_)
        return;
    if (dragging_) {
        dragging_ = false;
        coordinator_->end(coordinator_->toCanvas(e->globalPosition()));
    } else if (coordinator_->onTapPort) {
        coordinator_->onTapPort(id_);
    }
}

void PortDot::contextMenuEvent(QContextMenuEvent* e) { showMenu(e->globalPos()); }

void PortDot::showMenu(QPoint global)
{
    // With no entries, no menu opens.
    if (menu_.empty())
        return;
    auto* menu = new QMenu(this);
    // The menu is parented to the dot and deleted on close, after which the QPointer in openMenu_
    // is null.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    std::vector<MenuItem> items;
    for (const auto& [title, action] : menu_)
        items.push_back(MenuItem::button(title, action));
    MenuItem::fill(*menu, items);
    openMenu_ = menu;
    menu->popup(global);
}
