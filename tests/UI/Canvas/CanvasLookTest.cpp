// What the canvas looks like: screenshots of each card kind and of a whole canvas for people to
// compare with the design, and the layout rules that can be measured.
#include "UI/CanvasFixture.h"

#include "UI/Canvas/CanvasFooter.h"
#include "UI/Canvas/ColumnHeader.h"
#include "UI/Canvas/DotGrid.h"
#include "UI/Canvas/DotGrid.h"
#include "UI/Cards/AddPairButton.h"
#include "UI/Cards/ChannelRow.h"
#include "UI/Cards/ChannelsColumn.h"
#include "UI/Cards/EmptyHint.h"
#include "UI/Cards/EmptyHint.h"
#include "UI/Cards/MonitorCard.h"
#include "UI/Cards/MonitorsColumn.h"
#include "UI/Cards/PairCard.h"
#include "UI/Cards/SourceCard.h"
#include "UI/Cards/SourcesColumn.h"
#include "UI/Cards/VolumeRow.h"
#include "UI/Controls/MeterBar.h"
#include "UI/Controls/StyledLabel.h"
#include "UI/Controls/TextButton.h"
#include "UI/Wires/NodeAnchors.h"
#include "UI/Wires/PortDragCoordinator.h"
#include "UI/Wires/WireOverlay.h"

#include <QScrollBar>
#include <QSignalSpy>

// Every case starts its own store through started(), then builds and shows the canvas with show(),
// so cards are measured only after a settle.
class CanvasLook : public CanvasFixture { };

TEST_F(CanvasLook, WholeCanvasWithTwoApplicationsTheSystemTwoPairsAndAMonitor)
{
    auto& s = started("blackhole-16ch");
    const Uuid device = s.configs().front().id;
    // Quieter applications, so the meters show levels rather than full bars.
    machine->setProcessSignal(501, SimSignalSpec::tone(440, 0.06f));
    machine->setProcessSignal(502, SimSignalSpec::tone(880, 0.03f));
    // Two applications and the system make the three source cards counted at the end.
    s.addSource(device, tunes);
    s.addSource(device, chatter);
    s.addSource(device, SourceKey::systemGlobal);
    // Added next to the pair the device starts with, so the channels column holds two cards; the
    // tunes source is then linked to this second pair only.
    s.addPair(device);
    s.toggleSource(device, s.config(device)->pairs[1].id, tunes);
    s.addMonitor(device, speakers);
    s.setSourceGain(device, chatter, 0.6);
    show(s);
    // Several meter ticks run before the shot, so the bars show measured levels rather than their
    // resting state.
    for (int i = 0; i < 6; ++i)
        meterTick();
    settle();
    saveShot(*canvas, "canvas-whole");
    saveCanvasPart(*area().sources()->cards().front(), "card-source-app");
    saveCanvasPart(*area().sources()->cards().back(), "card-source-system");
    saveCanvasPart(*area().channels()->cards().front(), "card-pair");
    saveCanvasPart(*area().monitors()->cards().front(), "card-monitor");
    EXPECT_EQ(area().sources()->cards().size(), 3u);
    EXPECT_EQ(area().channels()->cards().size(), 2u);
    EXPECT_EQ(area().monitors()->cards().size(), 1u);
}

TEST_F(CanvasLook, EmptyColumnsAndATapDevice)
{
    auto& s = started("no-loopback");
    const Uuid device = s.configs().front().id;
    s.addSource(device, tunes);
    show(s);
    // Saved while the tunes card still exists, before the removals below empty the columns.
    saveCanvasPart(*area().sources()->card(tunes), "card-source-hint");
    s.removeSource(device, tunes);
    s.removeSource(device, SourceKey::systemGlobal);
    // With its only pair removed and no monitor ever added, the channels and monitors columns both
    // fall back to their hints.
    s.removePair(device, s.config(device)->pairs[0].id);
    settle();
    saveShot(*canvas, "canvas-empty");
    EXPECT_TRUE(area().channels()->hint()->isVisible());
    EXPECT_TRUE(area().monitors()->hint()->isVisible());
}

TEST_F(CanvasLook, ColumnWidthFollowsTheOfferedWidth)
{
    struct Case {
        double offered;
        int width;
    };
    // The expected widths all agree with (offered − 128) / 3 kept between 236 and 320: 962 − 128 =
    // 834, whose third is 278, while 500 stays at 236 and 1600 stops at 320.
    for (const Case c : { Case { 500, 236 }, { 836, 236 }, { 900, 257 }, { 962, 278 }, { 1088, 320 }, { 1600, 320 } })
        EXPECT_EQ(CanvasArea::columnWidth(c.offered), c.width) << c.offered;

    auto& s = started();
    // At 962 wide every column, and the monitors' header with them, comes out at the 278 of the
    // matching case above.
    show(s, { 962, 700 });
    for (QWidget* w : { static_cast<QWidget*>(area().sources()), static_cast<QWidget*>(area().channels()),
             static_cast<QWidget*>(area().monitors()), static_cast<QWidget*>(area().header(2)) })
        EXPECT_EQ(w->width(), 278);
    // 36 points between the columns, 28 before the first.
    EXPECT_EQ(area().sources()->x(), 28);
    // 28 + 278 + 36 = 342, the second column's left edge.
    EXPECT_EQ(area().channels()->x(), 28 + 278 + 36);
    // Wider than the 1088 case, so the column stays at its 320 cap instead of growing.
    canvas->resize(1300, 700);
    settle();
    EXPECT_EQ(area().monitors()->width(), 320);
}

TEST_F(CanvasLook, HeadersCountSourcesChannelsAndSwitchedOnMonitors)
{
    struct Case {
        QString text, expected;
    };
    for (const Case& c : { Case { CanvasArea::sourcesSubtitle(0, true), "还没有来源" },
             { CanvasArea::sourcesSubtitle(3, true), "3 个来源 · 可调音量" },
             { CanvasArea::sourcesSubtitle(3, false), "3 个来源 · 音量需 BlackHole" },
             { CanvasArea::channelsSubtitle(2), "4 声道" }, { CanvasArea::monitorsSubtitle(1), "1 个设备" } })
        EXPECT_EQ(c.text, c.expected);

    auto& s = started("blackhole-16ch");
    const Uuid device = s.configs().front().id;
    // Added next to the pair the device starts with, so two pairs are counted as four channels.
    s.addPair(device);
    for (const char* uid : { "BuiltInSpeakerDevice", "USBAudioInterface:0001", "BlackHole2ch_UID" })
        s.addMonitor(device, uid);
    // Switching off the second and third of the three monitors leaves one on, which is why the
    // subtitle below counts one device.
    for (size_t i : { 1, 2 })
        s.toggleMonitor(device, s.config(device)->monitors[i].id);
    show(s);
    EXPECT_EQ(area().header(0)->title(), "来源");
    // No source is added in this case, yet one is counted: the started device already holds one.
    EXPECT_EQ(area().header(0)->subtitle(), "1 个来源 · 可调音量");
    EXPECT_EQ(area().header(1)->title(), "输出声道");
    EXPECT_EQ(area().header(1)->subtitle(), "4 声道");
    EXPECT_EQ(area().header(2)->title(), "监听");
    EXPECT_EQ(area().header(2)->subtitle(), "1 个设备");
}

TEST_F(CanvasLook, ManyPairsScrollWhileCardRectanglesStayInContentCoordinates)
{
    auto& s = started("blackhole-16ch");
    const Uuid device = s.configs().front().id;
    for (int i = 0; i < 3; ++i)
        s.addPair(device);
    show(s, { 1200, 480 });
    ASSERT_EQ(area().channels()->cards().size(), 4u);
    PairCard* last = area().channels()->cards().back();
    const QString key = "pair:" + QString::fromStdString(cfg().pairs.back().id.string());
    // Taken in content coordinates before any scrolling, so it can be compared with the same
    // rectangle after the scroll.
    const QRectF before = canvas->anchors()->resolve(area().content()).at(key);
    EXPECT_GT(before.bottom(), area().viewport()->height()); // below the window at first
    EXPECT_GT(area().verticalScrollBar()->maximum(), 0);

    area().ensureWidgetVisible(last);
    settle();
    EXPECT_GT(area().verticalScrollBar()->value(), 0);
    const QRect shown(last->mapTo(area().viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(area().viewport()->rect().contains(shown));
    // Scrolling moves the viewport, not the content, so the anchor's rectangle must not change.
    EXPECT_EQ(canvas->anchors()->resolve(area().content()).at(key), before);
    // A pointer over the last card's dot maps to the same content point, scrolled or not.
    PortDot* dot = last->outDot(1);
    const QPointF global = dot->mapToGlobal(QPointF(8, 8));
    // The drag coordinator turns a screen point into content coordinates, matching the dot mapped
    // straight into the content widget.
    EXPECT_EQ(canvas->portDrag()->toCanvas(global), QPointF(dot->mapTo(area().content(), QPoint(8, 8))));
    // The wire overlay spans the whole content, including what is scrolled out of view, so wires
    // to hidden cards are still drawn.
    EXPECT_GT(area().overlay()->height(), area().viewport()->height()); // the overlay covers it all
}

TEST_F(CanvasLook, TheFooterKeepsFortyEightBelowTheTallestColumn)
{
    auto& s = started("blackhole-16ch");
    const Uuid device = s.configs().front().id;
    for (int i = 0; i < 4; ++i)
        s.addPair(device);
    s.addMonitor(device, speakers); // with the footer's warning, its tallest item
    show(s, { 1200, 480 });
    // Each column's bottom edge is taken in content coordinates, so columns of different heights
    // compare on one axis.
    const auto bottomOf
        = [&](QWidget* column) { return column->mapTo(area().content(), QPoint(0, column->height())).y(); };
    const int columns
        = std::max({ bottomOf(area().sources()), bottomOf(area().channels()), bottomOf(area().monitors()) });
    ASSERT_GT(columns, area().viewport()->height()); // the columns, not the window, set the height
    ASSERT_TRUE(area().footer()->warning()->isVisible());
    // The stack's 14, the spacer's 20 and the stack's 14 again.
    EXPECT_GE(area().footer()->y() - columns, 48);
    // The content ends exactly 12 below the footer's bottom edge.
    EXPECT_EQ(area().content()->height() - (area().footer()->y() + area().footer()->height()), 12);
    area().verticalScrollBar()->setValue(area().verticalScrollBar()->maximum());
    settle();
    saveShot(*canvas, "canvas-footer-under-tall-columns");
}

TEST_F(CanvasLook, TheMonitorWarningIsAsTallAsItsLines)
{
    auto& s = started("blackhole-16ch");
    s.addMonitor(s.configs().front().id, speakers);
    struct Case {
        int canvasWidth;
        bool fitsOnOneLine; // at the card's width; otherwise it wraps
    };
    for (const Case c : { Case { 1200, true }, { 760, false } }) {
        show(s, { c.canvasWidth, 820 });
        MonitorCard* card = area().monitors()->cards().front();
        MonitorCard::Inputs in = card->inputs();
        in.allowed = false; // as on a sink that cannot be listened to
        card->setInputs(in);
        settle();
        auto* text = card->warning()->findChild<StyledLabel*>();
        ASSERT_NE(text, nullptr);
        const QFontMetrics fm = text->fontMetrics();
        // Height the text needs when wrapped at the label's actual width.
        const int needed
            = fm.boundingRect(QRect(0, 0, text->width(), 10000), Qt::TextWordWrap, text->text()).height();
        // Height at a width no line reaches, which is the height of one line; equal heights
        // therefore mean no wrapping happened.
        const int oneLine
            = fm.boundingRect(QRect(0, 0, 10000, 10000), Qt::TextWordWrap, text->text()).height();
        EXPECT_EQ(needed == oneLine, c.fitsOnOneLine) << c.canvasWidth;
        EXPECT_EQ(text->height(), needed) << c.canvasWidth;
        EXPECT_EQ(card->warning()->height(), needed) << c.canvasWidth;
        // At least 9 stay between the warning's bottom and the volume row, whichever line count
        // the warning has.
        EXPECT_GE(card->volumeRow()->y() - (card->warning()->y() + card->warning()->height()), 9)
            << c.canvasWidth;
        saveCanvasPart(*card, QStringLiteral("card-monitor-warning-%1").arg(c.canvasWidth));
    }
}

TEST_F(CanvasLook, AMeterTickBuildsNothingAndLeavesMenusAndDragsAlone)
{
    auto& s = started();
    s.addMonitor(s.configs().front().id, "USBAudioInterface:0001");
    show(s);
    PairCard* pair = area().channels()->cards().front();
    QMenu* menu = open(pair->outDot(0));
    ASSERT_NE(menu, nullptr);
    // Counted before the ticks, so any widget a tick builds would show as a larger count
    // afterwards.
    const auto widgets = area().content()->findChildren<QWidget*>().size();
    VolumeSlider* slider = area().sources()->cards().front()->volumeRow()->slider();
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(20, 8));
    ASSERT_TRUE(slider->isDragging());
    MonitorCard* hovered = area().monitors()->cards().front();
    // Sent straight to the card, so its hover state is set without moving the real pointer.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(hovered, &enter);

    // Level updates must arrive while configs stay silent: a meter tick publishes levels only and
    // never a config change.
    QSignalSpy levels(&s, &RouterStore::levelsChanged);
    QSignalSpy configs(&s, &RouterStore::configsChanged);
    machine->setProcessSignal(501, SimSignalSpec::tone(440, 0.05f));
    for (int i = 0; i < 6; ++i)
        meterTick();
    settle();
    EXPECT_GT(levels.count(), 0);
    EXPECT_EQ(configs.count(), 0);
    EXPECT_EQ(area().content()->findChildren<QWidget*>().size(), widgets);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(slider->isDragging());
    EXPECT_TRUE(hovered->hovering());
    const auto shown = canvas->levels();
    EXPECT_FLOAT_EQ(pair->row(0)->bar()->value(), shown[0]);
    EXPECT_EQ(pair->row(0)->valueText(), ChannelRow::format(shown[0]));
    // Ends the drag the press started, at the same point.
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(20, 8));
}

TEST_F(CanvasLook, AConfigChangeUpdatesTheCardsThatStay)
{
    auto& s = started();
    const Uuid device = s.configs().front().id;
    s.addSource(device, tunes);
    s.addMonitor(device, speakers);
    show(s);
    SourceCard* source = area().sources()->card(tunes);
    PairCard* pair = area().channels()->cards().front();
    MonitorCard* monitor = area().monitors()->cards().front();
    // A link change alters the config, yet the cards that remain must be the same objects, updated
    // in place rather than rebuilt.
    s.toggleLink(device, cfg().pairs[0].id, 1, tunes, 1);
    settle();
    EXPECT_EQ(area().sources()->card(tunes), source);
    EXPECT_EQ(area().channels()->cards().front(), pair);
    EXPECT_EQ(area().monitors()->cards().front(), monitor);
    EXPECT_EQ(pair->inputs().pair, cfg().pairs[0]);
}

TEST_F(CanvasLook, TheDotGridTileHoldsFourDotsOnATwentySixPointPitch)
{
    const QImage tile = DotGrid::tile().toImage();
    // The tile is compared in logical points, so the check holds on any device pixel ratio.
    ASSERT_EQ(tile.size() / tile.devicePixelRatio(), QSize(52, 52));
    const double r = tile.devicePixelRatio();
    // Converts a logical point into a pixel by the image's ratio: at ratio 2, the dot at (13, 13)
    // is read at pixel (26, 26).
    const auto alpha = [&](const QImage& image, double x, double y, double ratio) {
        return image.pixelColor(int(x * ratio), int(y * ratio)).alpha();
    };
    for (const QPointF dot : { QPointF(13, 13), QPointF(39, 13), QPointF(13, 39), QPointF(39, 39) })
        EXPECT_GT(alpha(tile, dot.x(), dot.y(), r), 0);
    // The centre at 26 and the corner at 0 lie between dots and must stay fully transparent.
    EXPECT_EQ(alpha(tile, 26, 26, r), 0);
    EXPECT_EQ(alpha(tile, 0, 0, r), 0);

    // Repeated without scaling, neighbouring tiles continue the pitch.
    DotGrid grid;
    grid.resize(130, 130);
    const QImage drawn = grid.grab().toImage();
    // At a 26 pitch starting from 13, the dots in a 130-wide row fall at 13, 39, 65, 91 and 117,
    // crossing the tile edge at 52.
    for (int x : { 13, 39, 65, 91, 117 })
        EXPECT_GT(alpha(drawn, x, 65, drawn.devicePixelRatio()), 0) << x;
    // 52 is the seam between two tiles and lies halfway between dots, so it must be empty.
    EXPECT_EQ(alpha(drawn, 52, 65, drawn.devicePixelRatio()), 0);
}

TEST_F(CanvasLook, TheFooterWarnsAboutUnmutedApplicationsAndShowsTheRunState)
{
    auto& s = started("blackhole-16ch");
    const Uuid device = s.configs().front().id;
    show(s);
    CanvasFooter* footer = area().footer();
    EXPECT_EQ(footer->hints(), (QStringList { "拖住圆点拖到目标圆点连线", "点已连接的圆点可断开", "按住 ⌥ 拖动 = 移动连线",
                                   "右键圆点选择接哪一路混音", "右上角 + 添加来源或监听" }));
    EXPECT_FALSE(footer->warning()->isVisible());
    EXPECT_EQ(footer->statusText(), "运行中");
    EXPECT_EQ(footer->statusColor(), CanvasFooter::colorOf(DeviceStatus::Kind::running));
    const DeviceRuntime runtime = s.runtimes().at(device);
    EXPECT_EQ(footer->channelsText(),
        QString("· %1 in / %2 out").arg(runtime.inputChannels).arg(runtime.outputChannels));

    s.addMonitor(device, speakers);
    settle();
    // Adding a monitor while the applications are unmuted is what brings the footer's warning up.
    ASSERT_TRUE(footer->warning()->isVisible());
    // The mute button writes the setting into the config and also reaches the machine through its
    // calls record, and the warning then goes away.
    click(footer->muteButton());
    EXPECT_TRUE(cfg().muteSources);
    EXPECT_TRUE(calls->muteSources);
    EXPECT_FALSE(footer->warning()->isVisible());

    // A start that fails: the error and its message.
    machine->injectFailure(SimFailure { SimFailure::Operation::createAggregate, HwStatus::unspecified, 0, 0, -1 });
    s.setMuteSources(device, false);
    settle();
    ASSERT_TRUE(s.statuses().at(device).isError());
    // On error the footer shows the status's own message rather than a fixed label.
    EXPECT_EQ(footer->statusText().toStdString(), s.statuses().at(device).message());
    EXPECT_EQ(footer->statusColor(), CanvasFooter::colorOf(DeviceStatus::Kind::error));

    // Switching the device off replaces the error with the off state and empties the channel text,
    // since there is no running device to count.
    s.toggleEnabled(device);
    settle();
    EXPECT_EQ(footer->statusText(), "未启用");
    EXPECT_EQ(footer->channelsText(), "");
    EXPECT_EQ(footer->statusColor(), CanvasFooter::colorOf(DeviceStatus::Kind::off));
}
