// The popover's own popup behaviour, on a plain button that opens it.
#include "UI/UiFixture.h"

#include "UI/Controls/ElidedComboBox.h"
#include "UI/Controls/Popover.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class PopoverTest : public UiFixture {
protected:
    // A window with the button that opens the popover; the tests fill the popover.
    void SetUp() override
    {
        UiFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        anchor = new QPushButton(QStringLiteral("打开"), window.get());
        anchor->setGeometry(150, 40, 100, 30);
        popover = new Popover(window.get());
        content = new QVBoxLayout(popover);
        window->show();
        window->activateWindow(); // no window manager does it on a bare X server
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override
    {
        window.reset();
        settle();
        UiFixture::TearDown();
    }

    void showPopover()
    {
        popover->showAt(anchor);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
        settle();
    }

    // A key pressed where the window system sends it: to the open popup, which holds the keyboard.
    static void press(Qt::Key key)
    {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_TRUE(popup) << "no popup holds the keyboard";
        QTest::keyClick(popup->windowHandle(), key);
        settle();
    }

    std::unique_ptr<QWidget> window;
    QPushButton* anchor = nullptr;
    Popover* popover = nullptr;
    QVBoxLayout* content = nullptr;
};

// A press on the button that opened the popover closes it and is told through anchorPressed only:
// the button itself hears nothing of it, whether the window system keeps that press (X11) or hands
// it on once the popup has gone, as Qt does on some platforms unless the popup asks for no replay.
// Neither the offscreen nor the X11 platform hands it on, so the second pass does what such a
// platform would.
TEST_F(PopoverTest, APressOnTheAnchorClosesItAndNeverReachesTheAnchor)
{
    content->addWidget(new QPushButton(QStringLiteral("内容")));

    for (const bool handedOn : { false, true }) {
        SCOPED_TRACE(handedOn ? "press handed on" : "press kept");
        ASSERT_NO_FATAL_FAILURE(showPopover());
        QSignalSpy clicked(anchor, &QPushButton::clicked);
        QSignalSpy anchorPressed(popover, &Popover::anchorPressed);
        QSignalSpy closed(popover, &Popover::closed);

        const QPoint onAnchor = anchor->geometry().center();
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, onAnchor);
        settle();
        EXPECT_FALSE(popover->isVisible());
        if (handedOn && !popover->testAttribute(Qt::WA_NoMouseReplay))
            QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, onAnchor);
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, onAnchor);
        settle();
        EXPECT_EQ(closed.count(), 1);
        EXPECT_EQ(anchorPressed.count(), 1);
        EXPECT_EQ(clicked.count(), 0);
    }
}

// A list or menu opened inside the popover is a popup of its own on top of it: Escape closes only
// that one, and the next Escape the popover. The picker's list closes on the shortcut check that
// comes before the key press, which then still reaches the popover beneath.
TEST_F(PopoverTest, EscapeClosesOnlyWhatIsOpenOnTop)
{
    auto* picker = new ElidedComboBox;
    picker->addItems({ QStringLiteral("Built-in Speakers"), QStringLiteral("USB Audio Interface") });
    content->addWidget(picker);
    auto* field = new QLineEdit(QStringLiteral("预设 1"));
    content->addWidget(field);

    struct Case {
        const char* name;
        QWidget* target;
        Qt::MouseButton button;
    };
    for (const Case& c : { Case { "the picker's list", picker, Qt::LeftButton },
             Case { "the field's context menu", field, Qt::RightButton } }) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(showPopover());
        QSignalSpy closed(popover, &Popover::closed);

        QTest::mouseClick(
            popover->windowHandle(), c.button, {}, c.target->mapTo(popover, c.target->rect().center()));
        settle();
        const QPointer<QWidget> onTop = QApplication::activePopupWidget();
        ASSERT_TRUE(onTop && onTop.data() != popover) << "nothing opened on top";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(onTop.data()));

        press(Qt::Key_Escape);
        EXPECT_TRUE(!onTop || !onTop->isVisible());
        EXPECT_TRUE(popover->isVisible());
        EXPECT_EQ(closed.count(), 0);
        EXPECT_EQ(QApplication::activePopupWidget(), popover);

        press(Qt::Key_Escape);
        EXPECT_FALSE(popover->isVisible());
        EXPECT_EQ(closed.count(), 1);
        popover->close();
    }
}
