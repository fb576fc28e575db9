// Every way the program quits (Ctrl+Q, the menu's quit item, SIGTERM, SIGINT) ends its event loop
// as the program does, and a name still being typed in the rename field is kept, as a click
// elsewhere keeps it: in the store and in config.json, before the store stops the devices.
#include "UI/UiFixture.h"

#include "App/AppDelegate.h"
#include "App/MainWindow.h"
#include "App/MenuBarMenu.h"
#include "App/QuitSignals.h"
#include "App/TavrineApp.h"
#include "UI/Canvas/CanvasHeader.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Controls/SymbolButton.h"
#include "UI/Window/ContentView.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>

class QuitTest : public UiFixture {
protected:
    void TearDown() override
    {
        window.reset();
        settle();
        UiFixture::TearDown();
    }

    // The program's window on a fresh store, quitting the way the program does.
    RouterStore& shown()
    {
        window.reset();
        auto& s = started();
        window = std::make_unique<MainWindow>(s, &TavrineApp::quit);
        delegate.applicationDidFinishLaunching(*window, s);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
        return s;
    }

    CanvasHeader& header() { return *window->content()->findChild<CanvasView*>()->header(); }

    // Runs the event loop as the program does until something quits it; its exit code.
    static int runUntilQuit(const std::function<void()>& quit)
    {
        // A quit that never comes fails the test instead of hanging it.
        QTimer stuck;
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        stuck.start(10000);
        QTimer::singleShot(0, qApp, quit);
        return QCoreApplication::exec();
    }

    std::unique_ptr<MainWindow> window;
    AppDelegate delegate;
};

TEST_F(QuitTest, EveryQuitKeepsTheNameBeingTyped)
{
    struct Path {
        const char* how;
        std::function<void()> quit;
    };
    const Path paths[] = {
        { "Ctrl+Q",
            [] {
                // Where the window system sends it: the window whose field is being typed in.
                QWindow* holder = QGuiApplication::focusWindow();
                ASSERT_TRUE(holder);
                QTest::keyClick(holder, Qt::Key_Q, Qt::ControlModifier);
            } },
        { "the menu's quit item",
            [this] {
                QMenuBar* bar = window->menuBar();
                QTest::mouseClick(
                    bar, Qt::LeftButton, {}, bar->actionGeometry(window->appMenu()->menuAction()).center());
                QMenu* menu = window->appMenu();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
                const auto items = menu->actions();
                const auto quit
                    = std::ranges::find_if(items, [](QAction* a) { return a->text() == "退出 Tavrine"; });
                ASSERT_NE(quit, items.end());
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(*quit).center());
            } },
        { "SIGTERM", [] { ::raise(SIGTERM); } },
        { "SIGINT", [] { ::raise(SIGINT); } },
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.how);
        auto& s = shown();
        QuitSignals quitSignals(&TavrineApp::quit);
        const Uuid id = s.configs().at(0).id;
        const std::string before = s.configs().at(0).name;
        QTest::mouseClick(header().renameButton(), Qt::LeftButton);
        settle();
        ASSERT_TRUE(header().nameFocused());
        QTest::keyClicks(header().nameField(), " Desk");
        settle();
        ASSERT_EQ(s.config(id)->name, before); // typed, not yet given to the store

        EXPECT_EQ(runUntilQuit(path.quit), 0);
        EXPECT_EQ(s.config(id)->name, before + " Desk");
        EXPECT_EQ(savedJson().at(0).value("name", ""), before + " Desk");
        // Kept before the store stopped the devices, which the new name does not start again.
        EXPECT_FALSE(s.runtimes().count(id));
        EXPECT_EQ(s.statuses().at(id).label(), DeviceStatus::off().label());
    }
}
