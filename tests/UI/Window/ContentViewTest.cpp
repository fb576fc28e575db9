// The main window's layout: the sidebar width kept in the settings and dragged on the divider's
// grip with real mouse events, and the editor area following the selection, also when devices
// arrive behind a link while a name is being typed.
#include "UI/UiFixture.h"

#include "Model/ModelJson.h"
#include "Platform/AtomicFile.h"
#include "UI/Canvas/CanvasArea.h"
#include "UI/Canvas/CanvasHeader.h"
#include "UI/Canvas/CanvasView.h"
#include "UI/Canvas/ColumnHeader.h"
#include "UI/Cards/ChannelsColumn.h"
#include "UI/Cards/MonitorCard.h"
#include "UI/Cards/MonitorsColumn.h"
#include "UI/Cards/PairCard.h"
#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/SymbolButton.h"
#include "UI/Window/ContentView.h"
#include "UI/Window/DeviceRow.h"
#include "UI/Window/DeviceSidebar.h"
#include "UI/Window/DividerHandle.h"
#include "UI/Window/EmptyStateView.h"

#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <set>

class ContentViewTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        QSettings().remove("sidebarWidth");
    }
    void TearDown() override
    {
        view.reset();
        QSettings().remove("sidebarWidth");
        settle();
        UiFixture::TearDown();
    }

    ContentView& viewOf(RouterStore& s)
    {
        view = std::make_unique<ContentView>(s);
        view->resize(1180, 720);
        view->show();
        settle();
        return *view;
    }

    static QVariant storedWidth() { return QSettings().value("sidebarWidth"); }

    // Where the grip is, in the window's coordinates.
    QPoint gripCentre() const
    {
        DividerHandle* grip = view->dividerHandle();
        return grip->mapTo(view.get(), grip->rect().center());
    }

    // A real drag on the grip through the window: press at the grip's centre, then move by `dx`
    // in steps, the pointer travelling with the grip as a hand would; each step's width is kept.
    std::vector<int> drag(int dx, int steps = 5)
    {
        QWindow* window = view->windowHandle();
        // Each drag starts at another height, so that no two presses make a double click.
        const QPoint start = gripCentre() + QPoint(0, 40 * (++drags % 12));
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        std::vector<int> widths;
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(window, start + QPoint(dx * i / steps, 0));
            widths.push_back(view->sidebarWidth());
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(dx, 0));
        settle();
        return widths;
    }

    std::unique_ptr<ContentView> view;
    int drags = 0;
};

TEST_F(ContentViewTest, StoredWidthIsClampedOnUseAndKeptUntilTheUserChangesIt)
{
    struct Case {
        QVariant stored;
        int shown;
    };
    // Anything that is not a finite number counts as no width at all.
    const Case cases[]
        = { { QVariant(), 244 }, { 150.0, 200 }, { 600.0, 420 }, { 300.0, 300 }, { QString("wide"), 244 },
              { QString("nan"), 244 }, { QString("inf"), 244 }, { QString("-inf"), 244 } };
    auto& s = started();
    for (const auto& c : cases) {
        if (c.stored.isValid())
            QSettings().setValue("sidebarWidth", c.stored);
        else
            QSettings().remove("sidebarWidth");
        auto& v = viewOf(s);
        EXPECT_EQ(v.sidebarWidth(), c.shown) << c.stored.toString().toStdString();
        EXPECT_EQ(storedWidth(), c.stored) << c.stored.toString().toStdString();
        // The grip sits centred on the line.
        EXPECT_EQ(gripCentre().x(), c.shown) << c.stored.toString().toStdString();
    }
}

TEST_F(ContentViewTest, DragsOnTheGripFollowTheWidthTable)
{
    struct Case {
        int translation;
        int width;
    };
    const Case cases[] = { { 200, 420 }, { 50, 350 }, { -100, 200 }, { -150, 200 }, { 0, 300 } };
    auto& s = started();
    for (const auto& c : cases) {
        QSettings().setValue("sidebarWidth", 300.0);
        auto& v = viewOf(s);
        const auto steps = drag(c.translation);
        EXPECT_EQ(v.sidebarWidth(), c.width) << c.translation;
        EXPECT_DOUBLE_EQ(storedWidth().toDouble(), c.translation == 0 ? 300.0 : double(c.width))
            << c.translation;
        // Every step is the start width plus the whole translation so far, never more or less.
        for (size_t i = 0; i < steps.size(); ++i) {
            const int expected
                = int(std::clamp(300 + c.translation * int(i + 1) / int(steps.size()), 200, 420));
            EXPECT_EQ(steps[i], expected) << c.translation << " step " << i;
        }
        EXPECT_EQ(gripCentre().x(), c.width);
    }
}

TEST_F(ContentViewTest, SecondDragStartsFromTheWidthShownAndDoubleClickRestoresTheDefault)
{
    QSettings().setValue("sidebarWidth", 600.0); // shown as 420
    auto& v = viewOf(started());
    drag(-20);
    EXPECT_EQ(v.sidebarWidth(), 400);
    drag(30);
    EXPECT_EQ(v.sidebarWidth(), 420);
    QTest::mouseDClick(v.windowHandle(), Qt::LeftButton, {}, gripCentre());
    settle();
    EXPECT_EQ(v.sidebarWidth(), 244);
    EXPECT_DOUBLE_EQ(storedWidth().toDouble(), 244.0);
    EXPECT_EQ(v.dividerHandle()->toolTip(), "拖动调整侧栏宽度 · 双击恢复默认");
    EXPECT_EQ(v.dividerHandle()->cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(v.dividerHandle()->width(), 9);
}

TEST_F(ContentViewTest, TwoDragsInARowAddUp)
{
    QSettings().setValue("sidebarWidth", 300.0);
    auto& v = viewOf(started());
    drag(50);
    EXPECT_EQ(v.sidebarWidth(), 350);
    // The second drag starts from where the first one ended, not from where the first one began.
    const auto steps = drag(20);
    EXPECT_EQ(steps.front(), 354);
    EXPECT_EQ(v.sidebarWidth(), 370);
    EXPECT_DOUBLE_EQ(storedWidth().toDouble(), 370.0);
}

TEST_F(ContentViewTest, EditorAreaFollowsTheSelection)
{
    auto& s = started();
    auto& v = viewOf(s);
    const Uuid first = s.configs()[0].id;
    auto* canvas = qobject_cast<CanvasView*>(v.editor());
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->configID(), first);
    saveShot(v, "content-selected-device");

    s.addDevice();
    settle();
    const Uuid second = s.configs()[1].id;
    auto* secondCanvas = qobject_cast<CanvasView*>(v.editor());
    ASSERT_NE(secondCanvas, nullptr);
    EXPECT_EQ(secondCanvas->configID(), second);

    // Back to the first device: a fresh canvas, not the one shown before.
    QPointer<CanvasView> old = secondCanvas;
    s.setSelectedID(first);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* again = qobject_cast<CanvasView*>(v.editor());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->configID(), first);
    EXPECT_TRUE(old.isNull());

    s.deleteDevice(first); // the selected one
    settle();
    if (s.selectedID() && s.config(*s.selectedID()))
        s.setSelectedID(Uuid::random());
    settle();
    EXPECT_NE(qobject_cast<EmptyStateView*>(v.editor()), nullptr);
    EXPECT_FALSE(v.shownID());

    s.setSelectedID(std::nullopt);
    settle();
    EXPECT_NE(qobject_cast<EmptyStateView*>(v.editor()), nullptr);
    saveShot(v, "content-empty-state");
}

TEST_F(ContentViewTest, ADeviceWhosePairsRepeatOneIdShowsEachPairFromTheFileAndFromAScene)
{
    const std::string pairID = "5C788E60-5EA5-4776-9575-229C9D3BE6E4";
    const std::string monitorID = "7D2E04A1-1C3B-4F5E-8A90-3B6C2D1E0F47";
    for (const int copies : { 2, 3, 8 }) {
        SCOPED_TRACE(std::to_string(copies) + " repeats");
        std::string pairs, monitors;
        for (int i = 0; i < copies; ++i) {
            pairs += (i ? "," : "") + ("{\"id\":\"" + pairID + "\"}");
            monitors += (i ? "," : "")
                + ("{\"id\":\"" + monitorID + "\",\"deviceUID\":\"Out" + std::to_string(i) + "\"}");
        }
        const std::string device
            = "{\"name\":\"P\",\"pairs\":[" + pairs + "],\"monitors\":[" + monitors + "]}";
        view.reset();
        store.reset();
        forgetFiles();
        writeAppSupportFile("config.json", "[" + device + "]");
        writeAppSupportFile("scenes.json",
            "[{\"id\":\"" + Uuid::random().string() + "\",\"name\":\"S\",\"createdAt\":0,\"devices\":["
                + device + "]}]");
        auto& s = makeStore(observedEngines(calls));
        s.start();
        auto& v = viewOf(s);

        // A card for each pair and each monitor, one under the other.
        const auto expectCards = [&] {
            auto* canvas = qobject_cast<CanvasView*>(v.editor());
            ASSERT_NE(canvas, nullptr);
            EXPECT_EQ(canvas->area()->header(1)->subtitle(), QString::number(2 * copies) + " 声道");
            const auto pairCards = canvas->area()->channels()->cards();
            const auto monitorCards = canvas->area()->monitors()->cards();
            ASSERT_EQ(pairCards.size(), size_t(copies));
            ASSERT_EQ(monitorCards.size(), size_t(copies));
            std::set<int> tops;
            for (QWidget* card : pairCards) {
                EXPECT_TRUE(card->isVisible());
                tops.insert(card->y());
            }
            for (QWidget* card : monitorCards)
                EXPECT_TRUE(card->isVisible());
            EXPECT_EQ(tops.size(), size_t(copies));
        };
        expectCards();
        if (copies == 3)
            saveShot(v, "content-repeated-pair-ids");

        s.applyPreset(s.presets().front());
        settle();
        expectCards();
    }
}

TEST_F(ContentViewTest, ASceneWhoseDevicesRepeatOneIdShowsARowForEach)
{
    const std::string device = "{\"id\":\"0F0F0F0F-1111-4222-8333-444455556666\",\"name\":\"D\"}";
    writeAppSupportFile("scenes.json",
        "[{\"id\":\"" + Uuid::random().string() + "\",\"name\":\"S\",\"createdAt\":0,\"devices\":[" + device
            + "," + device + "," + device + "]}]");
    auto& s = makeStore(observedEngines(calls));
    s.start();
    auto& v = viewOf(s);
    s.applyPreset(s.presets().front());
    settle();

    const auto& rows = v.sidebar()->rows();
    ASSERT_EQ(rows.size(), 3u);
    // Each row selects a device of its own.
    std::set<Uuid> selected;
    for (size_t i = 0; i < rows.size(); ++i) {
        QTest::mouseClick(rows[i]->selectArea(), Qt::LeftButton, {}, QPoint(4, 4));
        settle();
        ASSERT_TRUE(s.selectedID());
        EXPECT_EQ(*s.selectedID(), s.configs()[i].id);
        selected.insert(*s.selectedID());
    }
    EXPECT_EQ(selected.size(), 3u);
}

// Devices that arrive behind config.json's link while the user types a new name (the pencil
// clicked, no Return yet): the name typed is the user's change, kept as a click elsewhere keeps it,
// in the store and in the linked file, and what arrived is kept whole in a copy. With nothing typed,
// what arrives is read and shown.
TEST_F(ContentViewTest, ANameBeingTypedWhenDevicesArriveBehindTheLinkIsKept)
{
    namespace fs = std::filesystem;
    const fs::path synced = home / "Synced";
    const fs::path target = synced / ModelFiles::configFileName;
    const fs::path config = appSupport() / ModelFiles::configFileName;
    const auto arrived = *ModelJson::encodeConfigs({ routed("Desk", {}), routed("Studio", {}) });
    const auto names = [](const std::vector<VirtualDeviceConfig>& configs) {
        std::string joined;
        for (const auto& c : configs)
            joined += c.name + ";";
        return joined;
    };
    for (const bool types : { true, false }) {
        SCOPED_TRACE(types ? "Typed77 typed" : "nothing typed");
        view.reset();
        withoutStoreOrFiles();
        fs::remove_all(synced);
        fs::create_directories(synced);
        fs::create_symlink(target, config);
        auto& s = makeStore();
        s.start();
        auto& v = viewOf(s);
        CanvasHeader* header = qobject_cast<CanvasView*>(v.editor())->header();
        QTest::mouseClick(header->renameButton(), Qt::LeftButton);
        settle();
        ASSERT_TRUE(header->nameFocused());
        if (types) {
            header->nameField()->selectAll();
            QTest::keyClicks(header->nameField(), "Typed77");
        }

        ASSERT_TRUE(AtomicFile::write(synced / "incoming", arrived));
        fs::rename(synced / "incoming", target);
        advance(2 * RouterStore::writeRetryInterval.count());
        settle();

        auto* canvas = qobject_cast<CanvasView*>(v.editor());
        ASSERT_NE(canvas, nullptr);
        EXPECT_FALSE(canvas->header()->renaming());
        EXPECT_TRUE(fs::is_symlink(config));
        if (!types) {
            EXPECT_EQ(names(s.configs()), "Desk;Studio;");
            EXPECT_EQ(canvas->configID(), s.configs()[0].id);
            EXPECT_TRUE(s.keptOutsideWrites().empty());
            continue;
        }
        EXPECT_EQ(names(s.configs()), "Typed77;");
        EXPECT_EQ(canvas->header()->nameLabel()->text(), "Typed77");
        EXPECT_EQ(names(ModelFiles::loadConfigs(target).items), "Typed77;");
        ASSERT_TRUE(s.keptOutsideWrites().contains(config));
        EXPECT_EQ(FileContents::read(s.keptOutsideWrites().at(config)).bytes, arrived);
        saveShot(v, "content-name-typed-when-devices-arrived");
    }
}
