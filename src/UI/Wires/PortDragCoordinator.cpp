/*
 * Holds the drag state that dots write and the overlay reads. Every setter compares first and
 * emits changed only on a real change. end saves the origin and move mode, clears both, and so
 * emits up to two changed signals. It calls onDrop only when a drag had an origin.
 */
#include "UI/Wires/PortDragCoordinator.h"

PortDragCoordinator::PortDragCoordinator(QObject* parent)
    : QObject(parent)
{
}

void PortDragCoordinator::setOrigin(std::optional<QString> origin)
{
    if (origin == origin_)
        return;
    origin_ = std::move(origin);
    emit changed();
}

void PortDragCoordinator::setPoint(QPointF point)
{
    if (point == point_)
        return;
    point_ = point;
    emit changed();
}

void PortDragCoordinator::setMoveMode(bool on)
{
    if (on == moveMode_)
        return;
    moveMode_ = on;
    emit changed();
}

void PortDragCoordinator::setArmed(std::optional<QString> port)
{
    if (port == armed_)
        return;
    armed_ = std::move(port);
    emit changed();
}

void PortDragCoordinator::end(QPointF point)
{
    // The values are saved before clearing, so onDrop gets the old ones while the coordinator
    // already reads as reset.
    const std::optional<QString> origin = origin_;
    const bool move = moveMode_;
    setOrigin(std::nullopt);
    setMoveMode(false);
    if (!origin)
        return;
    if (onDrop)
        onDrop(*origin, point, move);
}

QPointF PortDragCoordinator::toCanvas(QPointF global) const
{
    // With no space, never set or since deleted, the global point is returned unchanged.
    if (!space_)
        return global;
    return QPointF(space_->mapFromGlobal(global));
}
