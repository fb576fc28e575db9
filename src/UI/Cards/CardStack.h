// The cards of one canvas column, kept by their anchor keys at the top of the column's layout: a
// column updates the cards whose key stays, adds the new ones and lets `arrange` put them in order
// and take the rest away. Every card is registered with the canvas's anchors under its key.
#pragma once

#include <QString>

#include <map>
#include <vector>

class NodeAnchors;
class QVBoxLayout;
class QWidget;

class CardStack {
public:
    CardStack(QVBoxLayout* layout, NodeAnchors* anchors);

    QWidget* find(const QString& anchor) const;
    // A new card under its key (shown by the next `arrange`).
    void add(const QString& anchor, QWidget* card);
    // The cards of `order` in that order, each once where its key first comes; a key without a card
    // places nothing. Cards of other keys are removed. They are deleted later, since the click that
    // removed one may still be running inside it.
    void arrange(const std::vector<QString>& order);

    const std::vector<QString>& order() const { return order_; }
    std::vector<QWidget*> cards() const;
    bool empty() const { return order_.empty(); }

private:
    QVBoxLayout* layout_;
    NodeAnchors* anchors_;
    std::map<QString, QWidget*> cards_;
    std::vector<QString> order_;
};
