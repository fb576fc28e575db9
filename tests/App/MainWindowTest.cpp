// The main window of the application on the real store: its title and sizes, the menu bar with
// the two commands and the menu-bar menu, the keys Ctrl+N, Ctrl+R, Ctrl+O and Ctrl+Q, a second copy
// of the program asking for the window, and the meters that run only while the window is shown.
#include "UI/UiFixture.h"

#include "App/AppDelegate.h"
#include "App/MainWindow.h"
#include "App/MenuBarMenu.h"
#include "App/SingleInstance.h"
#include "Platform/Sim/SimulatedMachine.h"
#include "UI/Window/ContentView.h"
#include "UI/Window/DeviceRow.h"
#include "UI/Window/DeviceSidebar.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <sys/stat.h>
#include <thread>

class MainWindowTest : public UiFixture {
protected:
    void TearDown() override
    {
        window.reset();
        settle();
        UiFixture::TearDown();
    }

    MainWindow& shown(RouterStore& s)
    {
        window = std::make_unique<MainWindow>(s, [this] { ++quits; });
        delegate.applicationDidFinishLaunching(*window, s);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
        return *window;
    }

    std::unique_ptr<MainWindow> window;
    AppDelegate delegate;
    int quits = 0;
};

TEST_F(MainWindowTest, WindowTitleSizesAndMenus)
{
    auto& w = shown(started());
    EXPECT_EQ(w.windowTitle(), "Tavrine");
    EXPECT_EQ(w.minimumSize(), QSize(1180, 720));
    EXPECT_EQ(w.size(), QSize(1320, 820));
    std::vector<QString> menus;
    for (QAction* a : w.menuBar()->actions())
        menus.push_back(a->text());
    EXPECT_EQ(menus, (std::vector<QString> { "Tavrine", "文件", "显示" }));
    EXPECT_EQ(w.menuBar()->actions()[0]->menu(), w.appMenu());
    EXPECT_EQ(w.newDeviceAction()->text(), "新建虚拟设备");
    EXPECT_EQ(w.refreshAction()->text(), "刷新设备与 App");
    EXPECT_FALSE(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
    saveShot(w, "main-window");
}

TEST_F(MainWindowTest, CtrlNMakesADeviceAndCtrlRReadsTheMachineAgain)
{
    auto& s = started();
    auto& w = shown(s);
    QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
    settle();
    ASSERT_EQ(s.configs().size(), 2u);
    EXPECT_EQ(s.selectedID(), s.configs()[1].id);
    EXPECT_EQ(w.content()->sidebar()->rows().size(), 2u);

    SimDeviceSpec usb;
    usb.uid = "LateUSB";
    usb.name = "Late USB Speakers";
    usb.outputStreams = { 2 };
    machine->addDevice(usb);
    settle();
    const auto listed = [&] {
        return std::ranges::any_of(s.devices(), [](const AudioDeviceInfo& d) { return d.uid == "LateUSB"; });
    };
    EXPECT_FALSE(listed()); // nothing read the list yet
    QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(listed());
}

// Ctrl+N again and again: each new device's row is in sight, though the list has long outgrown the
// sidebar.
TEST_F(MainWindowTest, EachDeviceMadeWithCtrlNIsInSight)
{
    auto& s = started();
    auto& w = shown(s);
    DeviceSidebar& bar = *w.content()->sidebar();
    const QWidget* viewport = bar.list()->viewport();
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
        settle();
        ASSERT_EQ(s.configs().size(), size_t(i + 2));
        const DeviceRow* row = bar.row(s.configs().back().id);
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->isSelected());
        const QRect shown(row->mapTo(viewport, QPoint(0, 0)), row->size());
        EXPECT_TRUE(viewport->rect().contains(shown)) << "device " << i + 2 << " at y " << shown.y();
    }
    EXPECT_GT(bar.list()->verticalScrollBar()->maximum(), 0); // more rows than the list shows
}

// With a tray icon the window's "Tavrine" menu is hidden; the keys its items show work from the
// window all the same, and without a tray they are not taken twice (an ambiguous key does nothing).
TEST_F(MainWindowTest, CtrlOAndCtrlQWorkFromTheWindowWithAndWithoutATray)
{
    auto& s = started();
    for (const bool tray : { true, false }) {
        SCOPED_TRACE(tray ? "tray" : "no tray");
        window.reset();
        quits = 0;
        window = std::make_unique<MainWindow>(s, [this] { ++quits; });
        window->setMenuInTray(tray);
        delegate.applicationDidFinishLaunching(*window, s);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
        EXPECT_EQ(window->appMenu()->menuAction()->isVisible(), !tray);

        QSignalSpy opened(window->openAction(), &QAction::triggered);
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
        settle();
        EXPECT_EQ(opened.count(), 1);
        EXPECT_TRUE(window->isShown());

        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
        settle();
        EXPECT_EQ(quits, 1);
    }
}

// A second start of the program finds this copy running and asks it for its window: a closed or
// minimised window comes back on screen.
TEST_F(MainWindowTest, SecondStartBringsTheHiddenWindowBack)
{
    TempFolder runtime("runtime");
    ::chmod(runtime.path().c_str(), 0700);
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().c_str());
    ASSERT_TRUE(delegate.singleInstanceGuard());
    ASSERT_TRUE(delegate.instance());
    auto& w = shown(started());

    for (const bool minimised : { false, true }) {
        SCOPED_TRACE(minimised ? "minimised" : "closed");
        if (minimised)
            w.showMinimized();
        else
            w.close();
        settle();
        ASSERT_FALSE(w.isShown());

        // The second copy waits for the first one's answer, as another process would.
        std::atomic<bool> turnedAway = false;
        std::thread second([&] {
            SingleInstance instance(
                SimulatedMachine::ownBundleID, QString::fromStdString(runtime.path().string()));
            turnedAway = !instance.acquire();
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.isShown(); }, 2000));
        second.join();
        EXPECT_TRUE(turnedAway);
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.isMinimized());
    }
}

TEST_F(MainWindowTest, MetersRunOnlyWhileTheWindowIsShownAndTheStoreRunsOnWhenItIsClosed)
{
    auto& s = started();
    auto& w = shown(s);
    const Uuid id = s.configs()[0].id;
    int ticks = 0;
    const auto counting = QObject::connect(&s, &RouterStore::levelsChanged, [&] { ++ticks; });
    const auto run = [&] {
        ticks = 0;
        for (int i = 0; i < 12; ++i) {
            machine->step(8);
            advance(1.0 / 12);
        }
        return ticks;
    };
    const auto loudest = [&] {
        const auto& levels = s.levels().at(id);
        return *std::max_element(levels.begin(), levels.end());
    };
    EXPECT_GT(run(), 0);
    ASSERT_GT(loudest(), 0);

    w.close(); // menu-bar only: the window hides, the devices keep running
    settle();
    // The applications fall silent, but with no window the meters keep their last values.
    for (const auto& p : AudioSystem::processes())
        machine->setProcessPlaying(p.pid, false);
    EXPECT_EQ(run(), 0);
    EXPECT_GT(loudest(), 0);
    EXPECT_EQ(s.statuses().at(id).label(), "运行中");

    w.showMinimized();
    settle();
    EXPECT_EQ(run(), 0);

    w.appMenu()->actions()[0]->trigger(); // "打开 Tavrine"
    settle();
    EXPECT_TRUE(w.isShown());
    EXPECT_GT(run(), 0);
    EXPECT_EQ(loudest(), 0);
    QObject::disconnect(counting);
}
