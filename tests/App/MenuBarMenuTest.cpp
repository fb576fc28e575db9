// The menu-bar menu against the real store: its items with no device, an off device, a running
// device and a device whose start failed, and what each item does.
#include "UI/UiFixture.h"

#include "App/MenuBarMenu.h"
#include "Model/SourceKey.h"
#include "Platform/Workspace.h"

#include <QTest>

#include <stdexcept>

namespace {

std::vector<QString> entries(QMenu& menu)
{
    std::vector<QString> texts;
    for (QAction* a : menu.actions())
        texts.push_back(a->isSeparator() ? QStringLiteral("—") : a->text());
    return texts;
}

// The entry of that title. A missing one ends the test as failed, naming what the menu holds,
// before anything reaches through it.
QAction& titled(QMenu& menu, const QString& title)
{
    for (QAction* a : menu.actions())
        if (a->text() == title)
            return *a;
    QStringList held;
    for (const QString& text : entries(menu))
        held << text;
    throw std::runtime_error(
        "no entry " + title.toStdString() + " in the menu [" + held.join(" | ").toStdString() + "]");
}

// The submenu of the entry of that title; likewise when there is none.
QMenu& submenu(QMenu& menu, const QString& title)
{
    QMenu* sub = titled(menu, title).menu();
    if (!sub)
        throw std::runtime_error("the entry " + title.toStdString() + " opens no submenu");
    return *sub;
}

}

class MenuBarMenuTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        recorded = std::make_shared<RecordingWorkspace>();
        installWorkspace(recorded);
    }
    void TearDown() override
    {
        menu.reset();
        installWorkspace(nullptr);
        UiFixture::TearDown();
    }

    MenuBarMenu& menuOf(RouterStore& s)
    {
        menu = std::make_unique<MenuBarMenu>(
            s, [this] { ++opened; }, [this] { ++quits; });
        return *menu;
    }

    // Triggers the item as a click would; its work runs once the menu is closed.
    void choose(QMenu& m, const QString& title)
    {
        titled(m, title).trigger();
        settle();
    }

    std::unique_ptr<MenuBarMenu> menu;
    std::shared_ptr<RecordingWorkspace> recorded;
    int opened = 0;
    int quits = 0;
};

TEST_F(MenuBarMenuTest, WithoutDevicesItOffersTheFirstOne)
{
    auto& s = started();
    s.deleteDevice(s.configs()[0].id);
    ASSERT_TRUE(s.configs().empty());
    auto& m = menuOf(s);
    EXPECT_EQ(entries(m),
        (std::vector<QString> {
            "打开 Tavrine", "—", "新建虚拟设备", "打开录音文件夹", "—", "退出 Tavrine" }));
    EXPECT_EQ(titled(m, "打开 Tavrine").shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(titled(m, "退出 Tavrine").shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    choose(m, "新建虚拟设备");
    EXPECT_EQ(s.configs().size(), 1u);
    // The menu follows: the new device's submenu instead of the offer.
    EXPECT_EQ(entries(m)[2], QString::fromStdString(s.configs()[0].name));
    EXPECT_EQ(std::ranges::count(entries(m), "新建虚拟设备"), 0);

    choose(m, "打开录音文件夹");
    ASSERT_EQ(recorded->openedFiles().size(), 1u);
    EXPECT_EQ(recorded->openedFiles()[0], s.recordingsFolder());
    choose(m, "打开 Tavrine");
    choose(m, "退出 Tavrine");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(quits, 1);
}

TEST_F(MenuBarMenuTest, RunningAndOffDevicesShowTheirSwitchesChannelsAndStatus)
{
    auto& s = started();
    s.addDevice();
    const Uuid running = s.configs()[0].id;
    const Uuid off = s.configs()[1].id;
    s.rename(running, "Room & Hall");
    s.toggleEnabled(off);
    auto& m = menuOf(s);
    settle();

    const auto items = entries(m);
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[2], "Room && Hall"); // the name as it is
    QMenu* first = &submenu(m, "Room && Hall");
    const auto& runtime = s.runtimes().at(running);
    EXPECT_EQ(entries(*first),
        (std::vector<QString> { "关闭设备", "静音原声",
            QString("%1 in / %2 out").arg(runtime.inputChannels).arg(runtime.outputChannels), "运行中" }));
    EXPECT_FALSE(first->actions()[2]->isEnabled());
    EXPECT_FALSE(first->actions()[3]->isEnabled());

    QMenu* second = &submenu(m, QString::fromStdString(s.config(off)->name));
    EXPECT_EQ(entries(*second), (std::vector<QString> { "启用设备", "静音原声", "未启用" }));

    choose(*first, "静音原声");
    EXPECT_TRUE(s.config(running)->muteSources);
    first = &submenu(m, "Room && Hall");
    EXPECT_EQ(entries(*first)[1], "取消静音原声");
    choose(*first, "取消静音原声");
    EXPECT_FALSE(s.config(running)->muteSources);

    choose(submenu(m, QString::fromStdString(s.config(off)->name)), "启用设备");
    EXPECT_TRUE(s.config(off)->enabled);
    EXPECT_EQ(s.statuses().at(off).label(), "运行中");
    EXPECT_EQ(entries(submenu(m, QString::fromStdString(s.config(off)->name)))[0], "关闭设备");
}

// A sink whose sides differ tells whether the line puts the inputs and the outputs where they belong.
TEST_F(MenuBarMenuTest, ChannelLineOfASinkWithTwoInputsAndFourOutputs)
{
    auto profile = *SimProfile::builtin("default");
    auto odd = SimProfile::loopbackDevice(2);
    odd.uid = "OddSink_UID";
    odd.name = "BlackHole Odd";
    odd.outputStreams = { 4 };
    profile.devices.push_back(odd);
    useMachine(profile);
    auto config = VirtualDeviceConfig {};
    config.name = "Odd";
    config.pairs = { ChannelPair::fromSourceKeys({ SourceKey::systemGlobal }) };
    config.sinkUID = odd.uid;
    std::filesystem::create_directories(appSupport());
    ASSERT_TRUE(ModelFiles::saveConfigs(configPath(), { config }));
    auto& s = makeStore(observedEngines(calls));
    s.start();
    ASSERT_EQ(s.statuses().at(config.id).label(), "运行中");

    auto& m = menuOf(s);
    EXPECT_EQ(entries(submenu(m, "Odd")),
        (std::vector<QString> { "关闭设备", "静音原声", "2 in / 4 out", "运行中" }));
}

TEST_F(MenuBarMenuTest, FailedStartShowsItsMessageAndTheEarlierChannels)
{
    auto& s = started();
    const Uuid id = s.configs()[0].id;
    const auto runtime = s.runtimes().at(id);
    s.setClock(id, "NoSuchClock"); // re-applies, and the start fails
    ASSERT_TRUE(s.statuses().at(id).isError());
    ASSERT_TRUE(s.runtimes().count(id));
    auto& m = menuOf(s);
    EXPECT_EQ(entries(submenu(m, QString::fromStdString(s.config(id)->name))),
        (std::vector<QString> { "关闭设备", "静音原声",
            QString("%1 in / %2 out").arg(runtime.inputChannels).arg(runtime.outputChannels),
            QString::fromStdString(s.statuses().at(id).message()) }));

    // A start that fails without an earlier runtime shows no channel line.
    machine->injectFailure(
        SimFailure { SimFailure::Operation::createAggregate, HwStatus::unspecified, 0, 0, -1 });
    s.setClock(id, "");
    ASSERT_TRUE(s.statuses().at(id).isError());
    ASSERT_FALSE(s.runtimes().count(id));
    settle();
    EXPECT_EQ(entries(submenu(m, QString::fromStdString(s.config(id)->name))).size(), 3u);
}
