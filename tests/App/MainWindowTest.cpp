// The main window of the application on the real store: its title and sizes, the menu bar with
// the two commands and the menu-bar menu, the keys Ctrl+N and Ctrl+R, and the meters that run only
// while the window is shown.
#include "UI/UiFixture.h"

#include "App/AppDelegate.h"
#include "App/MainWindow.h"
#include "App/MenuBarMenu.h"
#include "UI/ContentView.h"
#include "UI/DeviceSidebar.h"

#include <QMenuBar>
#include <QTest>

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
