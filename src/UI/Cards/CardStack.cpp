#include "UI/Cards/CardStack.h"

#include "UI/Wires/NodeAnchors.h"

#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

CardStack::CardStack(QVBoxLayout* layout, NodeAnchors* anchors)
    : layout_(layout)
    , anchors_(anchors)
{
}

QWidget* CardStack::find(const QString& anchor) const
{
    const auto it = cards_.find(anchor);
    return it == cards_.end() ? nullptr : it->second;
}

void CardStack::add(const QString& anchor, QWidget* card)
{
    cards_[anchor] = card;
    anchors_->set(anchor, card);
}

void CardStack::arrange(const std::vector<QString>& order)
{
    // Each card once, where its key first comes, and only keys that have a card: a card placed a
    // second time would be asked into a place past the end of the layout.
    std::vector<QString> placed;
    for (const auto& key : order)
        if (cards_.contains(key) && std::ranges::find(placed, key) == placed.end())
            placed.push_back(key);

    for (auto it = cards_.begin(); it != cards_.end();) {
        if (std::ranges::find(placed, it->first) != placed.end()) {
            ++it;
            continue;
        }
        anchors_->remove(it->first);
        layout_->removeWidget(it->second);
        it->second->hide();
        it->second->deleteLater();
        it = cards_.erase(it);
    }
    for (size_t i = 0; i < placed.size(); ++i) {
        QWidget* card = cards_.at(placed[i]);
        if (layout_->indexOf(card) != int(i)) {
            layout_->removeWidget(card);
            layout_->insertWidget(int(i), card);
        }
        card->show();
    }
    order_ = std::move(placed);
}

std::vector<QWidget*> CardStack::cards() const
{
    std::vector<QWidget*> list;
    for (const auto& key : order_)
        list.push_back(cards_.at(key));
    return list;
}
