// The popover's own popup behaviour, on a plain button that opens it.
#include "UI/UiFixture.h"

#include "UI/Controls/Popover.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class PopoverTest : public UiFixture { };

// A press on the button that opened the popover closes it and is told through anchorPressed only:
// the button itself hears nothing of it, whether the window system keeps that press (X11) or hands
// it on once the popup has gone, as Qt does on some platforms unless the popup asks for no replay.
// Neither the offscreen nor the X11 platform hands it on, so the second pass does what such a
// platform would.
TEST_F(PopoverTest, APressOnTheAnchorClosesItAndNeverReachesTheAnchor)
{
    QWidget window;
    window.resize(400, 300);
    auto* anchor = new QPushButton(QStringLiteral("打开"), &window);
    anchor->setGeometry(150, 40, 100, 30);
    Popover popover(&window);
    auto* layout = new QVBoxLayout(&popover);
    layout->addWidget(new QPushButton(QStringLiteral("内容")));
    window.show();
    window.activateWindow(); // no window manager does it on a bare X server
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    for (const bool handedOn : { false, true }) {
        SCOPED_TRACE(handedOn ? "press handed on" : "press kept");
        popover.showAt(anchor);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
        settle();
        QSignalSpy clicked(anchor, &QPushButton::clicked);
        QSignalSpy anchorPressed(&popover, &Popover::anchorPressed);
        QSignalSpy closed(&popover, &Popover::closed);

        const QPoint onAnchor = anchor->geometry().center();
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, onAnchor);
        settle();
        EXPECT_FALSE(popover.isVisible());
        if (handedOn && !popover.testAttribute(Qt::WA_NoMouseReplay))
            QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, onAnchor);
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, onAnchor);
        settle();
        EXPECT_EQ(closed.count(), 1);
        EXPECT_EQ(anchorPressed.count(), 1);
        EXPECT_EQ(clicked.count(), 0);
    }
}
