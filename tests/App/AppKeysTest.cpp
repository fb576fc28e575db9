// Ctrl+O and Ctrl+Q on the real store, pressed where the window system sends keys: to the open
// popup, which holds the keyboard, or else to the focused window. Each acts exactly once from the
// window, the rename field, every popover of the editor, a device's submenu of the window's menu or
// of the tray's menu, and after a lone Alt has handed the keyboard to the menu bar; the delete
// confirmation keeps them while it waits for its answer; and once it, a file dialog or an alert has
// closed, keys reach the window again.
#include "UI/UiFixture.h"

#include "App/AppDelegate.h"
#include "App/MainWindow.h"
#include "App/MenuBarMenu.h"
#include "App/QtAlerts.h"
#include "App/QtFilePanels.h"
#include "UI/Canvas/CanvasHeader.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Controls/SymbolButton.h"
#include "UI/Window/ContentView.h"
#include "UI/Window/DeviceRow.h"
#include "UI/Window/DeviceSidebar.h"

#include <QAbstractButton>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

class AppKeysTest : public UiFixture {
protected:
    void TearDown() override
    {
        closePopups();
        tray.reset();
        window.reset();
        settle();
        UiFixture::TearDown();
    }

    RouterStore& shown()
    {
        auto& s = started();
        window = std::make_unique<MainWindow>(s, [this] { ++quits; });
        delegate.applicationDidFinishLaunching(*window, s);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
        return s;
    }

    CanvasHeader& header() { return *window->content()->findChild<CanvasView*>()->header(); }

    // Until the dialog holds the keyboard. A dialog counts as active as soon as its window is
    // (the style shares activation), before the window system has handed it the keys.
    static bool awaitKeyboard(QWidget* dialog)
    {
        return QTest::qWaitFor(
            [dialog] { return QGuiApplication::focusWindow() == dialog->windowHandle(); }, 3000);
    }

    // Until a dialog that waits for its answer holds the keyboard.
    static bool awaitModalKeyboard()
    {
        return QTest::qWaitFor(
            [] {
                QWidget* dialog = QApplication::activeModalWidget();
                return dialog && QGuiApplication::focusWindow() == dialog->windowHandle();
            },
            3000);
    }

    // The window has the keyboard again, and Ctrl+Q quits from there once.
    void expectTheWindowQuitsOnCtrlQ()
    {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 3000));
        quits = 0;
        press(Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(quits, 1);
    }

    // A popup to be open and to hold the keyboard.
    static QWidget* awaitPopup()
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 3000));
        QWidget* popup = QApplication::activePopupWidget();
        if (popup)
            EXPECT_TRUE(QTest::qWaitForWindowExposed(popup));
        settle();
        return popup;
    }

    static void closePopups()
    {
        for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i)
            QApplication::activePopupWidget()->close();
        settle();
    }

    // Walks the menu to its first device's submenu with the arrow keys, as a user would.
    static void openDeviceSubmenu()
    {
        QWidget* menu = awaitPopup();
        press(Qt::Key_Down); // "打开 Tavrine"
        press(Qt::Key_Down); // the device
        press(Qt::Key_Right);
        QWidget* submenu = awaitPopup();
        EXPECT_NE(submenu, menu);
    }

    // The tray's menu as the application makes it, with the window's commands.
    void openTrayMenu(RouterStore& s)
    {
        tray = std::make_unique<MenuBarMenu>(
            s, [this] { window->bringToFront(); }, [this] { ++quits; });
        tray->popup(window->geometry().center());
    }

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MenuBarMenu> tray;
    AppDelegate delegate;
    int quits = 0;
};

TEST_F(AppKeysTest, OpenAndQuitActOnceWhateverHoldsTheKeyboard)
{
    auto& s = shown();
    struct Case {
        const char* holder;
        std::function<void()> take;
    };
    const std::vector<Case> cases {
        { "the window", [] {} },
        { "the rename field",
            [&] {
                QTest::mouseClick(header().renameButton(), Qt::LeftButton);
                settle();
                EXPECT_TRUE(header().nameFocused());
            } },
        { "the settings popover",
            [&] {
                QTest::mouseClick(header().settingsButton(), Qt::LeftButton);
                awaitPopup();
            } },
        { "the recording popover",
            [&] {
                s.setRecordingMessage(Message("已保存 ").addName("Tavrine.wav"));
                awaitPopup();
            } },
        { "the gain information popover",
            [&] {
                window->content()->findChild<CanvasView*>()->showGainInfo();
                awaitPopup();
            } },
        { "a device's submenu of the window's menu",
            [&] {
                QMenuBar* bar = window->menuBar();
                QTest::mouseClick(
                    bar, Qt::LeftButton, {}, bar->actionGeometry(window->appMenu()->menuAction()).center());
                openDeviceSubmenu();
            } },
        { "the tray's menu, in no window",
            [&] {
                openTrayMenu(s);
                awaitPopup();
            } },
        { "a device's submenu of the tray's menu",
            [&] {
                openTrayMenu(s);
                openDeviceSubmenu();
            } },
        { "the menu bar after a lone Alt",
            [&] {
                QTest::keyPress(keyboardHolder(), Qt::Key_Alt, Qt::AltModifier);
                QTest::keyRelease(keyboardHolder(), Qt::Key_Alt);
                settle();
                EXPECT_TRUE(window->menuBar()->hasFocus());
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        for (const Qt::Key key : { Qt::Key_O, Qt::Key_Q }) {
            SCOPED_TRACE(key == Qt::Key_O ? "Ctrl+O" : "Ctrl+Q");
            closePopups();
            if (window->menuBar()->hasFocus())
                press(Qt::Key_Escape); // the menu bar gives the keys back
            window->bringToFront();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
            quits = 0;
            QSignalSpy opened(window->openAction(), &QAction::triggered);
            c.take();

            press(key, Qt::ControlModifier);
            EXPECT_EQ(opened.count(), key == Qt::Key_O ? 1 : 0);
            EXPECT_EQ(quits, key == Qt::Key_Q ? 1 : 0);
            if (key == Qt::Key_O) {
                // The open menu or popover gives way to the window, which takes the keys again.
                EXPECT_FALSE(QApplication::activePopupWidget());
                EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
            }
        }
    }
}

// Without a window manager nobody hands the keyboard back when a dialog goes away: the window takes
// it again itself, whichever answer closed the confirmation.
TEST_F(AppKeysTest, KeysReachTheWindowOnceTheDeleteConfirmationCloses)
{
    auto& s = shown();
    s.addDevice();
    settle();
    for (const bool confirmed : { false, true }) {
        SCOPED_TRACE(confirmed ? "deleted" : "kept");
        DeviceRow* row = window->content()->sidebar()->rows().back();
        QTest::mouseClick(row->deleteButton(), Qt::LeftButton);
        settle();
        QMessageBox* box = row->confirmation();
        ASSERT_TRUE(box);
        ASSERT_TRUE(awaitKeyboard(box));
        if (confirmed) {
            for (QAbstractButton* b : box->buttons())
                if (b->text() == "删除")
                    QTest::mouseClick(b, Qt::LeftButton);
        } else {
            press(Qt::Key_Escape);
        }
        settle();
        ASSERT_EQ(s.configs().size(), confirmed ? 1u : 2u);

        expectTheWindowQuitsOnCtrlQ();
    }
}

// While the delete confirmation waits for its answer, the keys are the dialog's: Ctrl+Q and Ctrl+O
// run nothing and the confirmation stays, as the window behind it is out of reach.
TEST_F(AppKeysTest, TheDeleteConfirmationKeepsCtrlQAndCtrlO)
{
    auto& s = shown();
    DeviceRow* row = window->content()->sidebar()->rows().front();
    QTest::mouseClick(row->deleteButton(), Qt::LeftButton);
    settle();
    QPointer<QMessageBox> box = row->confirmation();
    ASSERT_TRUE(box);
    ASSERT_TRUE(awaitKeyboard(box));
    QSignalSpy opened(window->openAction(), &QAction::triggered);
    for (const Qt::Key key : { Qt::Key_Q, Qt::Key_O }) {
        SCOPED_TRACE(key == Qt::Key_O ? "Ctrl+O" : "Ctrl+Q");
        press(key, Qt::ControlModifier);
        EXPECT_EQ(quits, 0);
        EXPECT_EQ(opened.count(), 0);
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), box.data());
    }
    press(Qt::Key_Escape); // the answer that changes nothing
    EXPECT_FALSE(box && box->isVisible());
    EXPECT_EQ(s.configs().size(), 1u);
}

// The same after the file dialogs and the alerts, which wait for their answer in a loop of their
// own: a key answers each from there.
TEST_F(AppKeysTest, KeysReachTheWindowOnceAFileDialogOrAnAlertCloses)
{
    shown();
    const auto parent = [this]() -> QWidget* { return window.get(); };
    QtFilePanels panels(parent);
    QtAlerts alerts(parent);
    struct Case {
        const char* dialog;
        std::function<void()> run;
        Qt::Key answer;
    };
    const std::vector<Case> cases {
        { "save panel", [&] { panels.runSavePanel({ "Tavrine Presets.json" }); }, Qt::Key_Escape },
        { "open panel", [&] { panels.runOpenPanel({}); }, Qt::Key_Escape },
        { "alert",
            [&] {
                alerts.runModal({ "Tavrine", "", { "好", "取消" } });
            },
            Qt::Key_Return },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        bool answered = false;
        QTimer::singleShot(0, window.get(), [&] {
            EXPECT_TRUE(awaitModalKeyboard());
            press(c.answer);
            answered = true;
        });
        c.run();
        ASSERT_TRUE(answered);

        expectTheWindowQuitsOnCtrlQ();
    }
}

// Escape gives an alert the answer that changes nothing, its last button, also when every button
// is the alert's own.
TEST_F(AppKeysTest, EscapeAnswersAnAlertWithItsLastButton)
{
    shown();
    QtAlerts alerts([this]() -> QWidget* { return window.get(); });
    bool escaped = false;
    QTimer::singleShot(0, window.get(), [&] {
        EXPECT_TRUE(awaitModalKeyboard());
        press(Qt::Key_Escape);
        escaped = true;
        // Still open: answer with the first button, so that the test goes on to say so.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->buttons().constFirst()->click();
    });
    const size_t answer = alerts.runModal({ "Tavrine", "", { "安装", "重启", "以后再说" } });
    ASSERT_TRUE(escaped);
    EXPECT_EQ(answer, 2u);
}
