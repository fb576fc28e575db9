/*
 * Turns left-button drags on the grip into callbacks that report horizontal distance, and reports
 * left double clicks. The press point is kept in window coordinates, and each move reports the
 * whole horizontal distance from it.
 */
#include "UI/Window/DividerHandle.h"

#include <QMouseEvent>

#include <cmath>

DividerHandle::DividerHandle(QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(thickness);
    setCursor(Qt::SplitHCursor);
    setToolTip(QStringLiteral("拖动调整侧栏宽度 · 双击恢复默认"));
}

QPointF DividerHandle::inWindow(const QMouseEvent& e) const
{
    return window()->mapFromGlobal(e.globalPosition());
}

void DividerHandle::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    pressedAt_ = inWindow(*e);
    dragging_ = false;
}

void DividerHandle::mouseMoveEvent(QMouseEvent* e)
{
    if (!pressedAt_)
        return;
    const QPointF moved = inWindow(*e) - *pressedAt_;
    // Before a drag starts, moves under 1 point are dropped: from a press at x 100, a move to
    // 100.6 reports nothing, and a move to 103 reports 3. Once dragging, every move reports, even
    // one back near the press.
    if (!dragging_ && std::hypot(moved.x(), moved.y()) < 1)
        return;
    dragging_ = true;
    if (onDragChanged)
        onDragChanged(moved.x());
}

void DividerHandle::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !pressedAt_)
        return;
    // A press released without a drag clears the press but never calls onDragEnded.
    pressedAt_.reset();
    if (dragging_ && onDragEnded)
        onDragEnded();
    dragging_ = false;
}

void DividerHandle::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && onDoubleClick)
        onDoubleClick();
}
