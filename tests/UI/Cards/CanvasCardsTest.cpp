// The canvas cards on their own: what each shows for its inputs and which action a gesture calls.
#include "UI/UiFixture.h"

#include "UI/Cards/ChannelRow.h"
#include "UI/Cards/GainHintButton.h"
#include "UI/Cards/MonitorCard.h"
#include "UI/Cards/NodeCard.h"
#include "UI/Cards/PairCard.h"
#include "UI/Cards/SourceCard.h"
#include "UI/Cards/VolumeRow.h"
#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/MenuItem.h"
#include "UI/Controls/MeterBar.h"
#include "UI/Controls/OnPill.h"
#include "UI/Controls/SymbolButton.h"
#include "UI/Controls/VolumeSlider.h"
#include "UI/Style/Theme.h"
#include "UI/Wires/PortDragCoordinator.h"

#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Keeps only the title, the first half of each entry; the second half is the callable that the
// monitor test invokes directly.
QStringList titles(const std::vector<PortDot::MenuEntry>& menu)
{
    QStringList list;
    for (const auto& entry : menu)
        list << entry.first;
    return list;
}

}

class CanvasCards : public UiFixture {
protected:
    // One coordinator is passed by pointer to every card a test builds. As a fixture member it is
    // destroyed after the cards, which are locals of the test body.
    PortDragCoordinator drag;
};

TEST_F(CanvasCards, SourceCardDerivesDotsSliderAndPercentFromTheGain)
{
    // Each case gives a gain and what the card should then show: whether both dots count as
    // connected, the slider position, and the percent text.
    struct Case {
        double gain;
        bool connected;
        double slider;
        const char* percent;
    };
    SourceCard card(&drag, "srcOut:/Applications/Tunes.app");
    // The cases put the connected threshold between 0.001 and 0.0011, so 0.0011 connects the dots
    // while its percent still rounds to 0%. A gain of 1.4 pins the slider at 1 and shows 100%.
    for (const Case c : { Case { 0, false, 0, "0%" }, { 0.001, false, 0.001, "0%" }, { 0.0011, true, 0.0011, "0%" },
             { 0.85, true, 0.85, "85%" }, { 1.4, true, 1, "100%" } }) {
        // A fresh Inputs each round, so only gain and gainEnabled differ from the defaults.
        SourceCard::Inputs in;
        in.gain = c.gain;
        in.gainEnabled = true;
        card.setInputs(in);
        EXPECT_EQ(card.dot(0)->connected(), c.connected) << c.gain;
        EXPECT_EQ(card.dot(1)->connected(), c.connected) << c.gain;
        EXPECT_DOUBLE_EQ(card.volumeRow()->slider()->value(), c.slider) << c.gain;
        EXPECT_EQ(card.volumeRow()->percentText(), c.percent) << c.gain;
    }
    // Each dot's id is the card's id with the dot's index appended.
    EXPECT_EQ(card.dot(0)->id(), "srcOut:/Applications/Tunes.app:0");
    EXPECT_EQ(card.dot(1)->id(), "srcOut:/Applications/Tunes.app:1");
}

// As the canvas header shows a pasted name: the cards' labels and the dots' and pairs' menu entries.
TEST_F(CanvasCards, NamesWithLineBreaksOrTabsShowOnOneLine)
{
    // Each stored name is paired with its one-line form. Every break or tab character becomes one
    // space, so "\r\n" turns into two.
    const std::pair<QString, QString> names[] = { { "USB\nMic", "USB Mic" }, { "Tab\tMic", "Tab Mic" },
        { "Line\r\nIn", "Line  In" } };
    SourceCard source(&drag, "srcOut:input:USB");
    MonitorCard monitor(&drag, "M");
    for (QWidget* card : { static_cast<QWidget*>(&source), static_cast<QWidget*>(&monitor) }) {
        // The cards are sized and shown so their elided labels have a laid-out width to measure
        // shownText against.
        card->resize(236, card->sizeHint().height());
        card->show();
    }
    QMenu menu;
    for (const auto& [stored, shown] : names) {
        // Each round adds a button and a submenu with the same title. The checks read only the
        // last two actions, so whatever earlier rounds left in the menu does not matter.
        MenuItem::fill(menu, { MenuItem::button(stored, {}), MenuItem::submenu(stored, {}) });
        EXPECT_EQ(menu.actions().at(menu.actions().size() - 2)->text(), shown);
        EXPECT_EQ(menu.actions().back()->text(), shown);
        SourceCard::Inputs in;
        in.title = stored;
        in.subtitle = stored;
        source.setInputs(in);
        MonitorCard::Inputs out;
        out.name = stored;
        monitor.setInputs(out);
        settle();
        EXPECT_EQ(source.titleLabel()->shownText(), shown);
        EXPECT_EQ(source.subtitleLabel()->shownText(), shown);
        EXPECT_EQ(monitor.nameLabel()->shownText(), shown);
    }
}

TEST_F(CanvasCards, SourceCardStatusDotFollowsOnAndSoundingButTheBorderOnlyOn)
{
    SourceCard card(&drag, "srcOut:k");
    SourceCard::Inputs in;
    in.isOn = false;
    in.isActive = true;
    card.setInputs(in);
    // Sounding without being on lights nothing: not the status dot, not the border, not the pill.
    EXPECT_FALSE(card.statusLit());
    EXPECT_FALSE(card.isActive());
    EXPECT_FALSE(card.pill()->isOn());
    in.isOn = true;
    in.isActive = false;
    card.setInputs(in);
    // On but silent: the border (isActive) already follows isOn, while the status dot still waits
    // for sound.
    EXPECT_FALSE(card.statusLit());
    EXPECT_TRUE(card.isActive());
    in.isActive = true;
    card.setInputs(in);
    EXPECT_TRUE(card.statusLit());
}

TEST_F(CanvasCards, SourceCardGainRowFormDependsOnSystemBoundOrMixer)
{
    struct Case {
        bool systemBound, gainEnabled, slider;
    };
    SourceCard card(&drag, "srcOut:k");
    card.resize(320, 90);
    card.show();
    // The slider row shows when either flag is set. Only the case with both false swaps in the
    // gain hint, and the remove button shows in every case.
    for (const Case c : { Case { true, false, true }, { false, true, true }, { true, true, true }, { false, false, false } }) {
        SourceCard::Inputs in;
        in.systemBound = c.systemBound;
        in.gainEnabled = c.gainEnabled;
        card.setInputs(in);
        EXPECT_EQ(card.volumeRow()->isVisible(), c.slider);
        EXPECT_EQ(card.gainHint()->isVisible(), !c.slider);
        EXPECT_TRUE(card.removeButton()->isVisible());
    }
}

TEST_F(CanvasCards, HintRowAndRemoveButtonEachCallOnlyTheirOwnAction)
{
    int info = 0, removed = 0;
    std::vector<double> gains;
    SourceCard card(&drag, "srcOut:k");
    SourceCard::Inputs in;
    in.onGainInfo = [&] { ++info; };
    in.onRemove = [&] { ++removed; };
    in.onGain = [&](double g) { gains.push_back(g); };
    card.setInputs(in);
    card.resize(320, 90);
    card.show();
    settle();
    // The point (20, 8) lies on the hint's leading part, clear of the remove button.
    QTest::mouseClick(card.gainHint(), Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_EQ(info, 1);
    EXPECT_EQ(removed, 0);
    // The remove button lies over the hint's trailing edge and takes the click there.
    const QPoint over = card.removeButton()->mapTo(&card, card.removeButton()->rect().center());
    // The click goes to whatever widget is topmost at the button's centre. Landing on the button
    // there proves it overlies the hint.
    QTest::mouseClick(card.childAt(over), Qt::LeftButton, {}, card.childAt(over)->mapFrom(&card, over));
    EXPECT_EQ(info, 1);
    EXPECT_EQ(removed, 1);
    // Neither click reaches the gain callback.
    EXPECT_TRUE(gains.empty());
    EXPECT_EQ(card.gainHint()->toolTip(), "点这里查看如何启用每来源音量");
    EXPECT_EQ(card.removeButton()->toolTip(), "从 Sources 中删除");
}

TEST_F(CanvasCards, SliderReportsEveryChangeWithinZeroToOne)
{
    std::vector<double> reported;
    VolumeSlider slider;
    slider.resize(110, 16);
    slider.setOnChange([&](double v) { reported.push_back(v); });
    slider.show();
    // Setting a value beyond the range shows it clamped, and onChange is not called.
    slider.setValue(1.4); // set by the owner: shown, not reported
    EXPECT_DOUBLE_EQ(slider.value(), 1);
    EXPECT_TRUE(reported.empty());
    // x = 55 is the middle of the 110-wide slider, reported as 0.5. Dragging past either edge
    // clamps to 1 and then 0.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(55, 8));
    QTest::mouseMove(&slider, QPoint(200, 8));
    QTest::mouseMove(&slider, QPoint(-30, 8));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(-30, 8));
    // Releasing where the last move ended adds no report, so there are exactly three.
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_DOUBLE_EQ(reported[0], 0.5);
    EXPECT_DOUBLE_EQ(reported[1], 1);
    EXPECT_DOUBLE_EQ(reported[2], 0);
}

TEST_F(CanvasCards, ChannelRowWritesTheLevelOnTheBarsScale)
{
    struct Case {
        float level;
        const char* text;
    };
    // The expected texts fit the level times 220, rounded and capped at 100. For example, 0.2
    // gives 44, and 0.4523 gives 99.5, which rounds to 100.
    for (const Case c : { Case { 0, "0" }, { 0.2f, "44" }, { 0.25f, "55" }, { 0.4523f, "100" }, { 0.5f, "100" } })
        EXPECT_EQ(ChannelRow::format(c.level), c.text) << c.level;
    // A row built with false as its third argument keeps its value text empty even after setValue.
    ChannelRow silent(nullptr, nullptr, false);
    silent.setValue(0.3f);
    EXPECT_EQ(silent.valueText(), "");
}

TEST_F(CanvasCards, NewLevelsOnAShownCardAskForNoLayoutPass)
{
    // A meter tick changes the numbers beside the bars many times a second; a number that asked
    // for its size again would have the card's, the canvas's and the window's layouts redone.
    QWidget window;
    // The card sits in a real layout inside a shown window, so any size request would travel up
    // through the window's layout.
    auto* stack = new QVBoxLayout(&window);
    auto* card = new PairCard(&drag, "P");
    stack->addWidget(card);
    window.resize(320, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    // Counts every LayoutRequest in the application and returns false, so the events are still
    // delivered as usual.
    struct LayoutRequests : QObject {
        int seen = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            seen += e->type() == QEvent::LayoutRequest;
            return false;
        }
    } requests;
    // Installed only after the window has shown and settled, so the layout passes from showing it
    // are not counted.
    qApp->installEventFilter(&requests);
    for (float level : { 0.1f, 0.3f, 0.45f }) {
        card->setLevels({ level, level / 2 });
        settle();
    }
    qApp->removeEventFilter(&requests);
    // The last levels were 0.45 and 0.225, which on the ×220 scale are 99 and 49.5, rounded to 50.
    EXPECT_EQ(card->row(0)->valueText(), "99");
    EXPECT_EQ(card->row(1)->valueText(), "50");
    EXPECT_EQ(requests.seen, 0);
}

TEST_F(CanvasCards, PairCardNamesItsChannelsAndSumsUpItsSources)
{
    const std::vector<SourceOption> offered = { { "/Applications/Tunes.app", "Tunes Player", "", true } };
    PairCard card(&drag, "P");
    PairCard::Inputs in;
    // Pair index 3 names channels 2·3+1 = 7 and 2·3+2 = 8, the left and the right.
    in.index = 3;
    in.sources = offered;
    card.setInputs(in);
    EXPECT_EQ(card.titleLabel()->text(), "声道 7 & 8");
    EXPECT_EQ(card.row(0)->label(), "声道 7 (左)");
    EXPECT_EQ(card.row(1)->label(), "声道 8 (右)");
    EXPECT_EQ(card.summaryLabel()->text(), "无来源");
    EXPECT_FALSE(card.isActive());
    for (int side : { 0, 1 }) {
        EXPECT_FALSE(card.inDot(side)->connected());
        EXPECT_FALSE(card.outDot(side)->connected());
    }

    // Fed on the right side only: the card is active and all four dots are connected.
    in.pair.linksR = { { "/Applications/Gone.app", 1 } };
    card.setInputs(in);
    EXPECT_TRUE(card.isActive());
    for (int side : { 0, 1 }) {
        EXPECT_TRUE(card.inDot(side)->connected());
        EXPECT_TRUE(card.outDot(side)->connected());
    }
    EXPECT_EQ(card.summaryLabel()->text(), "Gone");

    // The system key shows as Pass-Thru, and the other two keys are counted as "+2".
    in.pair = ChannelPair::fromSourceKeys({ SourceKey::systemGlobal, "/Applications/Tunes.app", "input:Mic" });
    card.setInputs(in);
    EXPECT_EQ(card.summaryLabel()->text(), "Pass-Thru +2");
    in.pair = ChannelPair::fromSourceKeys({ "/Applications/Tunes.app" });
    card.setInputs(in);
    EXPECT_EQ(card.summaryLabel()->text(), "Tunes Player");
    // A key that matches no offered source and is no app path is shown as it stands. An app path
    // loses its folders, its trailing slash and the .app suffix.
    EXPECT_EQ(PairCard::displayName("input:USB:0001", offered), "input:USB:0001");
    EXPECT_EQ(PairCard::displayName("/Applications/Hand Written.app/", offered), "Hand Written");
    EXPECT_EQ(card.inDot(0)->id(), "pairIn:P:0");
    EXPECT_EQ(card.outDot(1)->id(), "pairOut:P:1");
}

TEST_F(CanvasCards, PairCardAddMenuMarksWhatFeedsThePairAndPicksTheMatchingAction)
{
    std::vector<std::string> added, removed;
    PairCard card(&drag, "P");
    PairCard::Inputs in;
    in.sources = { { "/A.app", "A & B", "", false }, { "/C.app", "C", "", true } };
    in.pair = ChannelPair::fromSourceKeys({ SourceKey::systemGlobal, "/C.app" });
    in.onAddSource = [&](const std::string& k) { added.push_back(k); };
    in.onRemoveSource = [&](const std::string& k) { removed.push_back(k); };
    card.setInputs(in);
    // The menu lists one item per offered source in order, then a divider, then the whole-system
    // entry. Plus marks a source not yet feeding the pair, and a checkmark marks one that does.
    const auto items = card.addMenuItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].title, "A & B");
    EXPECT_EQ(items[0].symbol, "plus");
    EXPECT_EQ(items[1].symbol, "checkmark");
    EXPECT_EQ(items[2].kind, MenuItem::Kind::separator);
    EXPECT_EQ(items[3].title, "整个系统（Pass-Thru）");
    EXPECT_EQ(items[3].symbol, "checkmark");
    // Each item's action matches its mark: the unfed "/A.app" is added and the feeding system key
    // is removed. The title "A & B" keeps its single ampersand.
    items[0].action();
    items[3].action();
    EXPECT_EQ(added, std::vector<std::string> { "/A.app" });
    EXPECT_EQ(removed, std::vector<std::string> { SourceKey::systemGlobal });
}

TEST_F(CanvasCards, MonitorCardMenusOfferEveryChannelAndDisconnect)
{
    struct Case {
        int channelCount;
        QStringList titles;
    };
    const QStringList two = { "接 Ch 1 (L)", "接 Ch 2 (R)", "断开" };
    std::vector<std::pair<int, int>> routes;
    MonitorCard card(&drag, "M");
    // A channel count of 0 or 1 still offers two channels. Entries alternate between L and R, and
    // "断开" always comes last.
    for (const Case& c : { Case { 0, two }, { 1, two }, { 2, two },
             { 6, { "接 Ch 1 (L)", "接 Ch 2 (R)", "接 Ch 3 (L)", "接 Ch 4 (R)", "接 Ch 5 (L)", "接 Ch 6 (R)", "断开" } } }) {
        MonitorCard::Inputs in;
        in.channelCount = c.channelCount;
        in.onRoute = [&](int side, int channel) { routes.emplace_back(side, channel); };
        card.setInputs(in);
        EXPECT_EQ(titles(card.dot(0)->menu()), c.titles) << c.channelCount;
        EXPECT_EQ(titles(card.dot(1)->menu()), c.titles) << c.channelCount;
    }
    // Entry 2 of the six-channel menu is "Ch 3", reported as side 1 with channel 2, counting from
    // zero. The last entry reports channel -1.
    card.dot(1)->menu()[2].second();
    card.dot(0)->menu().back().second();
    EXPECT_EQ(routes, (std::vector<std::pair<int, int>> { { 1, 2 }, { 0, -1 } }));
    EXPECT_EQ(card.dot(0)->id(), "monIn:M:0");
}

TEST_F(CanvasCards, MonitorCardDimsUnroutedOrSwitchedOffSidesAndWarnsWhenNotAllowed)
{
    MonitorCard card(&drag, "M");
    card.resize(320, 140);
    card.show();
    MonitorCard::Inputs in;
    // The left side is routed to source 0 and the right side is unrouted (-1). With the card
    // switched off, even the routed left side is dimmed and its dot is not connected.
    in.leftSource = 0;
    in.rightSource = -1;
    in.isOn = false;
    // Only one level is given, so the right bar reads 0. The volume 0.333 shows as 33%.
    in.levels = { 0.2f };
    in.volume = 0.333;
    card.setInputs(in);
    EXPECT_FALSE(card.dot(0)->connected());
    EXPECT_TRUE(card.row(0)->bar()->dimmed());
    EXPECT_FLOAT_EQ(card.row(0)->bar()->value(), 0.2f);
    EXPECT_FLOAT_EQ(card.row(1)->bar()->value(), 0);
    EXPECT_EQ(card.volumeRow()->percentText(), "33%");
    EXPECT_FALSE(card.warning()->isVisible());

    // Switched on, the routed left side lights up and the unrouted right side stays dimmed.
    // allowed = false brings up the warning.
    in.isOn = true;
    in.allowed = false;
    in.volume = 1;
    card.setInputs(in);
    EXPECT_TRUE(card.dot(0)->connected());
    EXPECT_FALSE(card.row(0)->bar()->dimmed());
    EXPECT_FALSE(card.dot(1)->connected());
    EXPECT_TRUE(card.row(1)->bar()->dimmed());
    EXPECT_TRUE(card.warning()->isVisible());
    EXPECT_EQ(card.volumeRow()->percentText(), "100%");
    // The warning sits between the right meter row and the volume row.
    EXPECT_GT(card.warning()->y(), card.row(1)->y());
    EXPECT_LT(card.warning()->y(), card.volumeRow()->y());
}

TEST_F(CanvasCards, CardBorderAndFillFollowHoverAndActivity)
{
    NodeCard card;
    card.resize(200, 60);
    card.show();
    const double plain = Theme::cardBorder().alphaF();
    EXPECT_EQ(card.fillColor().rgb(), Theme::card().rgb());
    EXPECT_NEAR(card.borderColor().alphaF(), plain, 0.01);
    // The enter event is sent straight to the card, with no real pointer moving over it.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&card, &enter);
    QTest::qWait(250); // the 0.12 s fade has run
    EXPECT_EQ(card.fillColor().rgb(), Theme::cardHover().rgb());
    // Hovering doubles the border's alpha, and the fill turns to the hover colour.
    EXPECT_NEAR(card.borderColor().alphaF(), 2 * plain, 0.01);
    card.setActive(true);
    // While active, the border takes the accent colour at alpha 0.5 at once, with no wait for a
    // fade. After the leave it fades to 0.32.
    EXPECT_NEAR(card.borderColor().alphaF(), 0.5, 0.01);
    EXPECT_EQ(card.borderColor().rgb(), Theme::accent().rgb());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&card, &leave);
    QTest::qWait(250);
    EXPECT_NEAR(card.borderColor().alphaF(), 0.32, 0.01);
}

// Offscreen, Qt itself sends the card a leave when a popup opens; on X11 the popup's grab keeps it
// from hearing anything, which is what the run of this test on a virtual X server (X11.*) tries.
TEST_F(CanvasCards, HoverFollowsThePointerOnceADotMenuCloses)
{
    enum class Close { pick, escape, clickElsewhere };
    struct Case {
        const char* what;
        Close close;
        bool pointerOnCard; // where the pointer is when the menu closes
    };
    // Three ways of closing the menu leave the pointer off the card, and one puts it back on the
    // card. After each, hover must match where the pointer actually is.
    const Case cases[] = {
        { "an entry picked below the card", Close::pick, false },
        { "Escape with the pointer beyond the card", Close::escape, false },
        { "a click beyond the card", Close::clickElsewhere, false },
        { "Escape with the pointer back on the card", Close::escape, true },
    };
    for (const Case& c : cases) {
        const std::string what = c.what;
        QWidget window;
        window.resize(520, 300);
        MonitorCard card(&drag, "M", &window);
        MonitorCard::Inputs in;
        in.name = "Speakers";
        in.channelCount = 6; // a menu long enough to reach below the card
        in.onRoute = [](int, int) {};
        card.setInputs(in);
        card.setGeometry(20, 20, 260, card.sizeHint().height());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const auto pointerAt = [&](QPoint inWindow) {
            QCursor::setPos(window.mapToGlobal(inWindow));
            settle();
        };
        const QPoint dotAt = card.dot(0)->mapTo(&window, card.dot(0)->rect().center());
        // The pointer first moves to a corner of the window and then onto the dot, so the card
        // gets a real enter from a mouse move.
        QTest::mouseMove(window.windowHandle(), QPoint(5, 5));
        QTest::mouseMove(window.windowHandle(), dotAt);
        settle();
        ASSERT_TRUE(card.hovering()) << what;

        QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, dotAt);
        settle();
        // Held in a QPointer because a picked menu deletes itself. Later checks accept either a
        // deleted menu or a hidden one.
        QPointer<QMenu> menu = static_cast<QMenu*>(card.dot(0)->openMenu());
        ASSERT_TRUE(menu && menu->isVisible()) << what;
        // The last entry, which with six channels is placed below the card. The pick case asserts
        // this before clicking.
        const QPoint entry = menu->actionGeometry(menu->actions().back()).center();
        const QPoint outside(400, 250);
        if (c.close == Close::pick) {
            QTest::mouseMove(menu, entry);
            ASSERT_FALSE(card.rect().contains(card.mapFromGlobal(menu->mapToGlobal(entry)))) << what;
            QTest::mouseClick(menu, Qt::LeftButton, {}, entry);
        } else {
            // The system cursor is moved rather than sending a mouse event, because the open menu
            // would take a sent move. "On the card" means 30 pixels right of the dot.
            pointerAt(c.pointerOnCard ? dotAt + QPoint(30, 0) : outside);
            if (c.close == Close::escape)
                QTest::keyClick(menu, Qt::Key_Escape);
            else
                QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, outside);
        }
        settle();
        QTest::qWait(250); // the fade has run
        EXPECT_FALSE(menu && menu->isVisible()) << what;
        // The fill must agree with the hover state: the hover colour only when the pointer ended
        // on the card.
        EXPECT_EQ(card.hovering(), c.pointerOnCard) << what;
        EXPECT_EQ(card.fillColor().rgb(), (c.pointerOnCard ? Theme::cardHover() : Theme::card()).rgb())
            << what;
    }
}
