// The empty state: its texts, the button that makes the first device, and the explanation that
// wraps within 320 points and keeps the button 16 below its last line.
#include "UI/UiFixture.h"

#include "UI/Window/EmptyStateView.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>

class EmptyStateViewTest : public UiFixture { };

TEST_F(EmptyStateViewTest, ButtonMakesAndSelectsANewDevice)
{
    auto& s = started();
    EmptyStateView view(s);
    view.resize(900, 700);
    view.show();
    settle();
    saveShot(view, "empty-state");
    EXPECT_EQ(view.newDeviceButton()->text(), "新建虚拟设备");
    const auto before = s.configs().size();
    QTest::mouseClick(view.newDeviceButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(s.configs().size(), before + 1);
    EXPECT_EQ(s.selectedID(), s.configs().back().id);
}

TEST_F(EmptyStateViewTest, ExplanationWrapsOntoCentredLinesNoWiderThan320)
{
    auto& s = started();
    struct Case {
        int viewWidth;
        int lines;
    };
    for (const Case c : { Case { 900, 2 }, { 200, 2 }, { 150, 3 } }) {
        EmptyStateView view(s);
        view.resize(c.viewWidth, 600);
        view.show();
        settle();
        QLabel* text = view.explanation();
        EXPECT_EQ(text->text(), "新建一个虚拟设备，把 App 的声音接入会议、直播或录音软件。");
        EXPECT_EQ(text->width(), std::min(320, c.viewWidth - 2 * view.layout()->contentsMargins().left()))
            << c.viewWidth;
        EXPECT_GE(text->height(), c.lines * text->fontMetrics().lineSpacing()) << c.viewWidth;
        // As tall as its lines and no taller, so the button follows 16 below the last one.
        const QRect lines = text->fontMetrics().boundingRect(
            QRect(0, 0, text->width(), 10000), Qt::TextWordWrap | Qt::AlignHCenter, text->text());
        EXPECT_EQ(text->height(), lines.height()) << c.viewWidth;
        const int textBottom = text->mapTo(&view, QPoint(0, text->height())).y();
        EXPECT_EQ(view.newDeviceButton()->y() - textBottom, 16) << c.viewWidth;
        // Centred in the view.
        EXPECT_NEAR(text->mapTo(&view, text->rect().center()).x(), view.width() / 2, 2) << c.viewWidth;
        if (c.viewWidth < 320)
            saveShot(view, "empty-state-narrow");
    }
}
