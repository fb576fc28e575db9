/*
 * Keeps registered cards as guarded pointers keyed by anchor key. set always emits changed, while
 * remove emits it only when the key existed. resolve turns the map into rectangles on demand.
 */
#include "UI/Wires/NodeAnchors.h"

NodeAnchors::NodeAnchors(QObject* parent)
    : QObject(parent)
{
}

void NodeAnchors::set(const QString& key, QWidget* card)
{
    cards_[key] = card;
    emit changed();
}

void NodeAnchors::remove(const QString& key)
{
    if (cards_.erase(key))
        emit changed();
}

std::map<QString, QRectF> NodeAnchors::resolve(const QWidget* space) const
{
    std::map<QString, QRectF> out;
    for (const auto& [key, card] : cards_) {
        // Cards deleted since registering, or not visible relative to space, are skipped but stay
        // in the map.
        if (!card || !card->isVisibleTo(const_cast<QWidget*>(space)))
            continue;
        out.emplace(key, QRectF(QRect(card->mapTo(space, QPoint(0, 0)), card->size())));
    }
    return out;
}
