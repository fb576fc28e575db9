// A card's port dot: its hit square, the line between a click and a drag, and its menu.
#include "UI/UiFixture.h"

#include "UI/Wires/PortDot.h"
#include "UI/Wires/PortDragCoordinator.h"

#include <QAction>
#include <QMenu>
#include <QTest>

class PortDotTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        space.resize(200, 200);
        dot = new PortDot(&drag, "srcOut:input:Dev:With:Colons:1", &space);
        dot->move(40, 60);
        drag.setSpace(&space);
        drag.onTapPort = [this](const QString& port) { taps << port; };
        drag.onDrop = [this](const QString& origin, QPointF point, bool move) {
            drops.push_back({ origin, point, move });
        };
        space.show();
        settle();
    }

    // Presses at `from` in the dot, moves by `by` and lets go there.
    void gesture(QPoint from, QPoint by)
    {
        QTest::mousePress(dot, Qt::LeftButton, {}, from);
        if (!by.isNull())
            QTest::mouseMove(dot, from + by);
        QTest::mouseRelease(dot, Qt::LeftButton, {}, from + by);
    }

    struct Drop {
        QString origin;
        QPointF point;
        bool move;
    };
    QWidget space;
    PortDragCoordinator drag;
    PortDot* dot = nullptr;
    QStringList taps;
    std::vector<Drop> drops;
};

TEST_F(PortDotTest, TheWholeSixteenPointSquareTakesClicks)
{
    EXPECT_EQ(dot->size(), QSize(16, 16));
    gesture(QPoint(0, 0), {});
    gesture(QPoint(15, 15), {});
    EXPECT_EQ(taps, (QStringList { dot->id(), dot->id() }));
    EXPECT_TRUE(drops.empty());
}

TEST_F(PortDotTest, UnderThreePointsIsAClickFromThreeOnADrag)
{
    gesture(QPoint(8, 8), QPoint(2, 2)); // 2.8 points
    EXPECT_EQ(taps.size(), 1);
    EXPECT_TRUE(drops.empty());

    gesture(QPoint(8, 8), QPoint(3, 0));
    EXPECT_EQ(taps.size(), 1); // no click reported
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].origin, "srcOut:input:Dev:With:Colons:1");
    // Locations are in the canvas space, not the dot's own.
    EXPECT_EQ(drops[0].point, QPointF(40 + 11, 60 + 8));
    EXPECT_FALSE(drops[0].move);
    EXPECT_FALSE(drag.origin());
    EXPECT_EQ(drag.point(), QPointF(51, 68)); // kept after the drop
}

TEST_F(PortDotTest, TheMenuShowsItsTitlesVerbatimInOrderAndRunsEachOwnAction)
{
    QStringList ran;
    dot->setMenu({ { "✓ 声道 1 & 2", [&] { ran << "first"; } }, { "声道 3 & 4", [&] { ran << "second"; } } });
    QTest::mouseClick(space.windowHandle(), Qt::RightButton, {}, dot->geometry().center());
    settle();
    auto* menu = static_cast<QMenu*>(dot->openMenu());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    // "&" is doubled so that the menu shows it rather than reading a shortcut mark.
    EXPECT_EQ(menu->actions()[0]->text(), "✓ 声道 1 && 2");
    EXPECT_EQ(menu->actions()[1]->text(), "声道 3 && 4");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[1]).center());
    settle();
    EXPECT_EQ(ran, QStringList { "second" });
}
