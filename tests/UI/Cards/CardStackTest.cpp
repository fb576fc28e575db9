// A column's stack of cards: whatever keys it is given, each card shows once, in the order of its
// key's first mention, above what the column keeps below the cards.
#include "UI/UiFixture.h"

#include "UI/Cards/CardStack.h"
#include "UI/Wires/NodeAnchors.h"

#include <QLabel>
#include <QVBoxLayout>

class CardStackTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        below->setObjectName("below");
        layout->addWidget(below);
    }

    // The card of the key, made when the stack has none (an earlier arrange may have dropped it).
    void ensureCard(const QString& key)
    {
        if (stack.find(key))
            return;
        auto* card = new QLabel(key, &column);
        card->setObjectName(key);
        stack.add(key, card);
    }

    // The names of the layout's widgets from the top, and whether the cards among them show.
    QStringList shown() const
    {
        QStringList names;
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* w = layout->itemAt(i)->widget();
            names << w->objectName() + (w == below || w->isVisibleTo(&column) ? "" : " (hidden)");
        }
        return names;
    }

    QWidget column;
    QVBoxLayout* layout = new QVBoxLayout(&column);
    QWidget* below = new QWidget(&column);
    NodeAnchors anchors;
    CardStack stack { layout, &anchors };
};

TEST_F(CardStackTest, RepeatedOrUnknownKeysPlaceEachCardOnceInFirstMentionOrder)
{
    struct Case {
        const char* name;
        std::vector<QString> keys;
        QStringList cards;
    };
    const std::vector<QString> eight(8, "a");
    const Case cases[] = {
        { "one key twice", { "a", "a" }, { "a" } },
        { "one key three times", { "a", "a", "a" }, { "a" } },
        { "one key eight times", eight, { "a" } },
        { "distinct keys", { "c", "b", "a" }, { "c", "b", "a" } },
        { "repeats among others", { "a", "b", "a", "b", "c", "a", "c" }, { "a", "b", "c" } },
        { "a repeat at the end", { "b", "c", "a", "a", "a" }, { "b", "c", "a" } },
        { "a key without a card", { "x", "b", "x", "a" }, { "b", "a" } },
        { "no keys", {}, {} },
    };
    // One stack through all the cases, as a column is arranged again and again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& key : c.keys)
            if (key != "x")
                ensureCard(key);
        stack.arrange(c.keys);
        settle();
        EXPECT_EQ(shown(), c.cards + QStringList { "below" });
        EXPECT_EQ(QStringList(stack.order().begin(), stack.order().end()), c.cards);
        ASSERT_EQ(stack.cards().size(), size_t(c.cards.size()));
        for (qsizetype i = 0; i < c.cards.size(); ++i)
            EXPECT_EQ(stack.cards()[i]->objectName(), c.cards[i]);
        EXPECT_EQ(stack.empty(), c.cards.isEmpty());
    }
}
