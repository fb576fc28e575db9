// The device sidebar against the real store on the simulated machine: rows follow the devices,
// their pills switch them, the cross and the context menu ask before deleting, the volume slider
// sets the device volume in mixer mode only, and meter ticks only move the level bars.
#include "UI/UiFixture.h"

#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/MeterBar.h"
#include "UI/Controls/OnPill.h"
#include "UI/Controls/SymbolButton.h"
#include "UI/Controls/VolumeSlider.h"
#include "UI/Window/DeviceRow.h"
#include "UI/Window/DeviceSidebar.h"
#include "UI/Window/PresetMenu.h"
#include "UI/Window/PresetMessageLine.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include "Model/FileContents.h"
#include "Platform/FilePanels.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cmath>

class DeviceSidebarTest : public UiFixture {
protected:
    DeviceSidebar& sidebarOf(RouterStore& s)
    {
        sidebar = std::make_unique<DeviceSidebar>(s);
        sidebar->resize(244, 620);
        sidebar->show();
        settle();
        return *sidebar;
    }

    static void click(QWidget* widget, QPoint at = {})
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
        settle();
    }

    static QPushButton* buttonTitled(QMessageBox& box, const QString& title)
    {
        for (QAbstractButton* b : box.buttons())
            if (b->text() == title)
                return qobject_cast<QPushButton*>(b);
        return nullptr;
    }

    // Opens the scenes menu with a click and clicks the entry, or in the entry's submenu the
    // entry `inSubmenu`.
    void chooseScene(const QString& entry, const QString& inSubmenu = {})
    {
        click(sidebar->presetMenu());
        QMenu* menu = sidebar->presetMenu()->openMenu();
        ASSERT_NE(menu, nullptr);
        for (int level = 0; level < 2; ++level) {
            const QString& title = level == 0 ? entry : inSubmenu;
            const auto actions = menu->actions();
            const auto found = std::ranges::find_if(actions, [&](QAction* a) { return a->text() == title; });
            ASSERT_NE(found, actions.end()) << "no entry " << title.toStdString();
            QPointer<QMenu> submenu = (*found)->menu();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(*found).center());
            settle();
            if (level == 1 || inSubmenu.isEmpty())
                return;
            // A submenu opens after the menu's short delay.
            ASSERT_TRUE(QTest::qWaitFor([&] { return submenu && submenu->isVisible(); }));
            menu = submenu;
        }
    }

    // The row lies wholly inside the visible part of the list.
    static testing::AssertionResult inView(const DeviceSidebar& bar, const Uuid& id)
    {
        const DeviceRow* row = bar.row(id);
        if (!row)
            return testing::AssertionFailure() << "no row";
        const QWidget* viewport = bar.list()->viewport();
        const QRect shown(row->mapTo(viewport, QPoint(0, 0)), row->size());
        if (viewport->rect().contains(shown))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "row at y " << shown.y() << ".." << shown.bottom()
                                           << ", list shows 0.." << viewport->height() - 1;
    }

    void TearDown() override
    {
        installFilePanels(nullptr);
        sidebar.reset();
        settle();
        UiFixture::TearDown();
    }

    std::unique_ptr<DeviceSidebar> sidebar;
};

TEST_F(DeviceSidebarTest, RowsFollowTheDevicesInOrderAndKeepTheirWidgets)
{
    auto& s = started();
    auto& bar = sidebarOf(s);
    ASSERT_EQ(bar.rows().size(), 1u);
    DeviceRow* first = bar.rows()[0];
    EXPECT_EQ(first->shownName(), "Tavrine");
    EXPECT_TRUE(first->isSelected());

    click(bar.newDeviceButton());
    ASSERT_EQ(s.configs().size(), 2u);
    ASSERT_EQ(bar.rows().size(), 2u);
    EXPECT_EQ(bar.rows()[0], first); // kept, not rebuilt
    EXPECT_EQ(bar.rows()[1]->id(), s.configs()[1].id);
    // The new device is selected; the first row no longer is.
    EXPECT_TRUE(bar.rows()[1]->isSelected());
    EXPECT_FALSE(first->isSelected());

    click(first->selectArea(), QPoint(4, 4));
    EXPECT_EQ(s.selectedID(), s.configs()[0].id);
    EXPECT_TRUE(first->isSelected());

    s.rename(s.configs()[1].id, "A&<b>B</b>");
    settle();
    EXPECT_EQ(bar.rows()[1]->shownName(), "A&<b>B</b>");

    s.setSelectedID(Uuid::random()); // names no device: no row is marked
    settle();
    for (DeviceRow* row : bar.rows())
        EXPECT_FALSE(row->isSelected());
    saveShot(bar, "sidebar-two-devices");
}

TEST_F(DeviceSidebarTest, PillSwitchesTheDeviceAndDimsItsMeter)
{
    auto& s = started();
    auto& bar = sidebarOf(s);
    DeviceRow* row = bar.rows()[0];
    const Uuid id = row->id();
    ASSERT_EQ(s.statuses().at(id).label(), "运行中");

    click(row->pill());
    EXPECT_FALSE(s.config(id)->enabled);
    EXPECT_EQ(s.statuses().at(id).label(), "未启用");
    EXPECT_FALSE(row->pill()->isOn());
    EXPECT_TRUE(row->meter()->dimmed());
    EXPECT_EQ(s.selectedID(), id); // the pill does not select

    click(row->pill());
    EXPECT_TRUE(s.config(id)->enabled);
    EXPECT_EQ(s.statuses().at(id).label(), "运行中");
    EXPECT_TRUE(row->pill()->isOn());
    EXPECT_FALSE(row->meter()->dimmed());
}

TEST_F(DeviceSidebarTest, DeletingAsksFirstAndOnlyTheDialogsDeleteRemoves)
{
    auto& s = started();
    s.addDevice();
    auto& bar = sidebarOf(s);
    ASSERT_EQ(bar.rows().size(), 2u);
    DeviceRow* row = bar.rows()[0];
    const Uuid id = row->id();

    click(row->deleteButton());
    ASSERT_NE(row->confirmation(), nullptr);
    QMessageBox& box = *row->confirmation();
    EXPECT_EQ(box.text(), "删除设备「Tavrine」？");
    EXPECT_EQ(box.informativeText(), "这台虚拟设备会从系统里移除，配置也会一起删掉。");
    EXPECT_EQ(s.configs().size(), 2u); // the cross alone deletes nothing
    saveShot(box, "sidebar-delete-confirmation");
    // The sentence has the room of one line, not a narrow column of three.
    const auto* sentence = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(sentence, nullptr);
    EXPECT_GE(sentence->width(), sentence->fontMetrics().horizontalAdvance(box.informativeText()));
    EXPECT_LT(sentence->height(), 2 * sentence->fontMetrics().lineSpacing());
    click(buttonTitled(box, "取消"));
    EXPECT_EQ(s.configs().size(), 2u);
    EXPECT_EQ(row->confirmation(), nullptr);

    // The context menu's "删除" asks the same question.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10), row->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(row, &menuEvent);
    ASSERT_NE(row->contextMenu(), nullptr);
    const auto actions = row->contextMenu()->actions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->text(), "删除");
    actions[0]->trigger();
    row->contextMenu()->close();
    settle();
    ASSERT_NE(row->confirmation(), nullptr);
    click(buttonTitled(*row->confirmation(), "删除"));
    settle();
    ASSERT_EQ(s.configs().size(), 1u);
    EXPECT_FALSE(s.config(id));
    ASSERT_EQ(bar.rows().size(), 1u);
    EXPECT_EQ(bar.rows()[0]->id(), s.configs()[0].id);
}

TEST_F(DeviceSidebarTest, VolumeSliderSetsTheDeviceVolumeInMixerModeOnly)
{
    auto& s = started();
    auto& bar = sidebarOf(s);
    DeviceRow* row = bar.rows()[0];
    const Uuid id = row->id();
    ASSERT_TRUE(s.usesMixer(id));
    EXPECT_TRUE(row->volumeSlider()->isEnabled());
    EXPECT_EQ(row->volumeText()->text(), "40%");
    EXPECT_EQ(row->volumeLine()->toolTip(), "设备总音量");

    // Drag the knob to three quarters of the track.
    VolumeSlider* slider = row->volumeSlider();
    const int y = slider->height() / 2;
    const QPoint from(int(std::lround(slider->width() * 0.4)), y);
    int to = from.x();
    while (slider->valueAt(to) < 0.75)
        ++to;
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) {
        const QPoint at(from.x() + (to - from.x()) * step / 4, y);
        QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(slider, &move);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(to, y));
    settle();
    EXPECT_NEAR(s.config(id)->volume, 0.75, 0.01);
    EXPECT_EQ(row->volumeText()->text(), QString::asprintf("%.0f%%", s.config(id)->volume * 100));

    // Without the loopback sink the device runs on taps: no device volume.
    auto& tapped = started("no-loopback");
    auto& tappedBar = sidebarOf(tapped);
    DeviceRow* tapRow = tappedBar.rows()[0];
    ASSERT_FALSE(tapped.usesMixer(tapRow->id()));
    EXPECT_FALSE(tapRow->volumeSlider()->isEnabled());
    EXPECT_EQ(tapRow->volumeText()->text(), "—");
    EXPECT_EQ(tapRow->volumeLine()->toolTip(), "设备音量需要 BlackHole 混音模式");
    const double before = tapped.config(tapRow->id())->volume;
    QTest::mouseClick(
        tapRow->volumeSlider(), Qt::LeftButton, {}, QPoint(tapRow->volumeSlider()->width() - 3, 5));
    EXPECT_EQ(tapped.config(tapRow->id())->volume, before);
    saveShot(tappedBar, "sidebar-tap-mode");
}

TEST_F(DeviceSidebarTest, LongNamesEndInAnEllipsisOnOneLine)
{
    auto& s = started();
    auto& bar = sidebarOf(s);
    DeviceRow* row = bar.rows()[0];
    const int height = row->height();
    s.rename(row->id(), "一个名字非常非常长的虚拟设备，用来测试截断显示的效果");
    settle();
    EXPECT_TRUE(row->shownName().endsWith(QChar(0x2026))) << row->shownName().toStdString();
    EXPECT_EQ(row->height(), height);
}

TEST_F(DeviceSidebarTest, NameKeepsItsGapToThePillAtEveryWidth)
{
    auto& s = started();
    auto& bar = sidebarOf(s);
    DeviceRow* row = bar.rows()[0];
    for (const int width : { 200, 244, 420 })
        for (const std::string name : { "Tavrine", "一个名字非常非常长的虚拟设备，用来测试截断显示的效果" }) {
            s.rename(row->id(), name);
            bar.resize(width, 620);
            settle();
            // Two points of flexible gap at the least, with the line's 6 on either side of it.
            const QRect label = row->nameLabel()->geometry();
            EXPECT_GE(row->pill()->x() - (label.right() + 1), 14) << width << " " << name;
            EXPECT_LE(
                QFontMetrics(row->nameLabel()->font()).horizontalAdvance(row->shownName()), label.width())
                << width << " " << name;
            if (width == 200 && name.size() > 10)
                saveShot(bar, "sidebar-long-name-200");
        }
}

TEST_F(DeviceSidebarTest, NamesWithLineBreaksOrTabsShowOnOneLineAtTheNarrowestWidth)
{
    struct Case {
        std::string stored;
        QString shown; // before any shortening
    };
    const Case cases[]
        = { { "Studio\nMonitor", "Studio Monitor" }, { "Tab\tDesk", "Tab Desk" }, { "Mix\r\nB", "Mix  B" },
              { "一个很长的名字\n第二行也很长的名字", "一个很长的名字 第二行也很长的名字" } };
    auto& s = started();
    auto& bar = sidebarOf(s);
    bar.resize(200, 620);
    settle();
    DeviceRow* row = bar.rows()[0];
    const int height = row->height();
    for (const Case& c : cases) {
        s.rename(row->id(), c.stored);
        settle();
        const QString shown = row->shownName();
        EXPECT_EQ(shown,
            row->nameLabel()->fontMetrics().elidedText(c.shown, Qt::ElideRight, row->nameLabel()->width()))
            << c.stored;
        // A short name keeps all of it, the tab included as a blank.
        if (row->nameLabel()->fontMetrics().horizontalAdvance(c.shown) <= row->nameLabel()->width()) {
            EXPECT_EQ(shown, c.shown) << c.stored;
        }
        EXPECT_EQ(row->height(), height) << c.stored;
    }
    s.rename(row->id(), "Studio\nMonitor");
    s.addDevice();
    s.rename(s.configs()[1].id, "一个名字非常非常长的虚拟设备，用来测试截断显示的效果");
    settle();
    saveShot(bar, "sidebar-two-line-and-long-names-200");
}

TEST_F(DeviceSidebarTest, MeterTicksMoveTheLevelBarsAndBuildNoWidget)
{
    auto& s = started();
    for (int i = 0; i < 7; ++i)
        s.addDevice();
    auto& bar = sidebarOf(s);
    ASSERT_EQ(bar.rows().size(), 8u);

    // Hover a row and open the scenes menu: both survive the ticks.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(bar.rows()[2], &enter);
    QTest::mouseClick(bar.presetMenu(), Qt::LeftButton);
    settle();
    QMenu* menu = bar.presetMenu()->openMenu();
    ASSERT_NE(menu, nullptr);
    const auto widgetsBefore = bar.findChildren<QWidget*>();

    struct ChildCounter : QObject {
        int widgetsAdded = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(e)->child()->isWidgetType())
                ++widgetsAdded;
            return false;
        }
    } counter;
    qApp->installEventFilter(&counter);
    int published = 0;
    const auto tick = QObject::connect(&s, &RouterStore::levelsChanged, [&] { ++published; });
    for (int i = 0; i < 24; ++i) {
        machine->step(8);
        advance(1.0 / 12);
    }
    qApp->removeEventFilter(&counter);
    QObject::disconnect(tick);

    EXPECT_GT(published, 0);
    EXPECT_EQ(counter.widgetsAdded, 0);
    EXPECT_EQ(bar.findChildren<QWidget*>(), widgetsBefore);
    EXPECT_TRUE(bar.rows()[2]->hovering());
    EXPECT_EQ(bar.presetMenu()->openMenu(), menu);
    EXPECT_TRUE(menu->isVisible());
    for (DeviceRow* row : bar.rows()) {
        const auto& levels = s.levels().at(row->id());
        EXPECT_FLOAT_EQ(row->meter()->value(), *std::max_element(levels.begin(), levels.end()));
    }
    menu->close();
}

// What a scene operation came to shows under the sidebar's header, where the scenes menu is: a
// failed import or export above all. It goes after a while or with a click, and the same outcome
// shows again the next time.
TEST_F(DeviceSidebarTest, TheOutcomeOfASceneOperationShowsUnderTheHeaderForAWhile)
{
    auto panels = std::make_shared<ScriptedFilePanels>();
    installFilePanels(panels);
    TempFolder folder("scenes");
    auto& s = started();
    auto& bar = sidebarOf(s);
    PresetMessageLine* line = bar.presetMessage();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->isVisible());

    const auto notScenes = folder.path() / "notes.json";
    ASSERT_TRUE(FileContents::write(notScenes, "{ not scenes"));
    panels->answerOpen(notScenes);
    chooseScene("导入预设…");
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), "导入失败：文件格式不对");
    EXPECT_GT(line->y(), bar.presetMenu()->geometry().bottom());
    EXPECT_LT(line->geometry().bottom(), bar.list()->y() + 1);
    saveShot(bar, "sidebar-import-failed");

    advance(PresetMessageLine::shownFor.count() - 0.5);
    settle();
    EXPECT_TRUE(line->isVisible());
    advance(1);
    settle();
    EXPECT_FALSE(line->isVisible());
    EXPECT_FALSE(s.presetMessage());

    // The same file again: told again; a click puts it away.
    panels->answerOpen(notScenes);
    chooseScene("导入预设…");
    EXPECT_EQ(line->text(), "导入失败：文件格式不对");
    click(line);
    EXPECT_FALSE(line->isVisible());

    panels->answerSave(folder.path() / "gone" / "scenes.json");
    chooseScene("导出预设…");
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), "导出失败：文件或文件夹不存在");
}

// More devices than the list shows: whatever selects another device (a new one, a scene applied,
// the selected one deleted) brings its row into sight.
TEST_F(DeviceSidebarTest, TheSelectedRowIsScrolledIntoView)
{
    auto& s = started();
    auto& bar = sidebarOf(s);
    for (int i = 0; i < 11; ++i) {
        click(bar.newDeviceButton());
        EXPECT_TRUE(inView(bar, *s.selectedID())) << "device " << s.configs().size();
    }
    ASSERT_EQ(s.configs().size(), 12u);
    ASSERT_GT(bar.list()->verticalScrollBar()->maximum(), 0); // the list is longer than it shows
    saveShot(bar, "sidebar-twelve-devices");

    const auto toTheFoot = [&] {
        bar.list()->verticalScrollBar()->setValue(bar.list()->verticalScrollBar()->maximum());
        settle();
    };
    // A scene of all twelve, applied while the list shows its foot: the first device is selected.
    s.savePreset("十二台");
    toTheFoot();
    chooseScene("十二台", "应用");
    ASSERT_EQ(s.selectedID(), s.configs().front().id);
    EXPECT_TRUE(inView(bar, *s.selectedID()));

    // The last one selected and deleted: the first is selected again.
    toTheFoot();
    DeviceRow* last = bar.rows().back();
    click(last->selectArea(), QPoint(4, 4));
    ASSERT_EQ(s.selectedID(), last->id());
    click(last->deleteButton());
    ASSERT_NE(last->confirmation(), nullptr);
    click(buttonTitled(*last->confirmation(), "删除"));
    ASSERT_EQ(s.configs().size(), 11u);
    ASSERT_EQ(s.selectedID(), s.configs().front().id);
    EXPECT_TRUE(inView(bar, *s.selectedID()));

    // The scene again while its first device is the one selected: the selection stays, and comes
    // into sight all the same.
    toTheFoot();
    chooseScene("十二台", "应用");
    ASSERT_EQ(s.configs().size(), 12u);
    ASSERT_EQ(s.selectedID(), s.configs().front().id);
    EXPECT_TRUE(inView(bar, *s.selectedID()));
}

// The list's room changes under a row that is in sight: a scene message under the header comes
// and goes, the sidebar gets narrower (the message takes two lines) or lower. The selected row
// stays wholly in sight; a list scrolled away from it stays where it is.
TEST_F(DeviceSidebarTest, TheSelectedRowStaysInViewWhenTheListsRoomChanges)
{
    auto& s = started();
    for (int i = 0; i < 11; ++i)
        s.addDevice();
    auto& bar = sidebarOf(s);
    const Uuid last = s.configs().back().id;
    ASSERT_EQ(s.selectedID(), last);
    QScrollBar* scroll = bar.list()->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    settle();
    ASSERT_GT(scroll->maximum(), 0);
    ASSERT_TRUE(inView(bar, last));

    const QString longName = QStringLiteral("开头") + QString(300, u'长') + QStringLiteral("结尾");
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const Step steps[] = {
        { "a message appears", [&] { s.savePreset("晚间"); } },
        { "the message goes", [&] { advance(PresetMessageLine::shownFor.count()); } },
        { "a save that is not written is told on one line of a wide sidebar",
            [&] {
                bar.resize(420, bar.height());
                FileSizeLimit full(1);
                s.savePreset(longName.toStdString());
            } },
        { "the sidebar gets narrower, the message takes two lines", [&] { bar.resize(200, bar.height()); } },
        { "the sidebar gets lower", [&] { bar.resize(bar.width(), 420); } },
        { "the sidebar gets higher as the message goes",
            [&] {
                bar.resize(bar.width(), 620);
                advance(PresetMessageLine::shownFor.count());
            } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int room = bar.list()->viewport()->height();
        step.run();
        settle();
        EXPECT_NE(bar.list()->viewport()->height(), room) << "the list's room stayed";
        EXPECT_TRUE(inView(bar, last));
    }
    saveShot(bar, "sidebar-last-row-in-view");

    // Scrolled to the top, away from the selected row: a message moves nothing.
    scroll->setValue(0);
    settle();
    s.savePreset("晚间");
    settle();
    ASSERT_TRUE(bar.presetMessage()->isVisible());
    EXPECT_EQ(scroll->value(), 0);
    EXPECT_FALSE(inView(bar, last));
}
