// The channels column on a running device: adding and removing pairs up to the sink's limit, the
// limit popover, the pair card's add menu and the dots' menus, through real mouse events.
#include "UI/CanvasFixture.h"
#include "UI/DrawnText.h"

#include "Model/SourceKey.h"
#include "Platform/PrivilegedRunner.h"
#include "Platform/Sim/SimulatedPrivilegedRunner.h"
#include "UI/Canvas/CanvasBanner.h"
#include "UI/Canvas/ColumnHeader.h"
#include "UI/Canvas/PairLimitPopover.h"
#include "UI/Cards/AddPairButton.h"
#include "UI/Cards/ChannelsColumn.h"
#include "UI/Cards/EmptyHint.h"
#include "UI/Cards/PairCard.h"
#include "UI/Controls/ElidedLabel.h"
#include "UI/Wires/NodeAnchors.h"

#include <QLabel>

class ChannelsColumnTest : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        installPrivilegedRunner(std::make_shared<SimulatedPrivilegedRunner>(std::chrono::milliseconds(0)));
    }
    void TearDown() override
    {
        CanvasFixture::TearDown();
        installPrivilegedRunner(nullptr);
    }

    ChannelsColumn& column() const { return *area().channels(); }
    AddPairButton* addPair() const { return area().addPairButton(); }

    // The pair-limit popover of a device on the machine whose loopback sink is renamed.
    PairLimitPopover* limitPopoverFor(const std::string& machine, const std::string& sinkName)
    {
        SimProfile profile = *SimProfile::builtin(machine);
        for (auto& d : profile.devices)
            if (d.name.starts_with("BlackHole"))
                d.name = sinkName;
        show(started(profile));
        while (addPair()->canAdd())
            click(addPair());
        click(addPair());
        return addPair()->popover();
    }
};

TEST_F(ChannelsColumnTest, AtTheTwoChannelSinksLimitTheButtonExplainsAndOffersTheLargerDriver)
{
    addDriverCopy("BlackHole16ch.driver");
    auto& s = started();
    show(s);
    ASSERT_EQ(cfg().pairs.size(), 1u);
    EXPECT_FALSE(addPair()->canAdd());
    EXPECT_EQ(addPair()->symbol(), "plus.circle.dashed");
    EXPECT_EQ(addPair()->toolTip(), "当前出口声道已用完");

    click(addPair());
    EXPECT_EQ(cfg().pairs.size(), 1u);
    PairLimitPopover* popover = addPair()->popover();
    ASSERT_TRUE(popover && popover->isVisible());
    EXPECT_EQ(popover->sentence()->text(), "出口「BlackHole 2ch」只有 2 个声道，最多 1 对。");
    ASSERT_NE(popover->installButton(), nullptr);
    EXPECT_FALSE(popover->sinkMessage()->isVisible());
    saveShot(*popover, "pair-limit-popover");

    expectHangsBelow(popover, addPair());
    click(popover->installButton());
    awaitMainQueue();
    ASSERT_TRUE(s.sinkMessage());
    EXPECT_TRUE(popover->sinkMessage()->isVisible());
    EXPECT_EQ(popover->sinkMessage()->text().toStdString(), *s.sinkMessage());
    // The restart strip pushes the canvas down: the popover goes with its button.
    EXPECT_TRUE(canvas->banner()->isVisible());
    expectHangsBelow(popover, addPair());
    saveShot(*popover, "pair-limit-popover-installed");

    // The device moves to the 16-channel sink; the limit it explained no longer holds.
    QPointer<PairLimitPopover> open = popover;
    advance(3.5);
    settle();
    EXPECT_EQ(PairLimitPopover::sinkName(s, cfg()), "BlackHole 16ch");
    EXPECT_TRUE(addPair()->canAdd());
    EXPECT_TRUE(!open || !open->isVisible());
}

TEST_F(ChannelsColumnTest, ThePairLimitSentenceNamesTheSinksChannelsOrTheMixersCap)
{
    struct Case {
        const char* machine;
        QString sentence;
    };
    const Case cases[] = {
        { "default", "出口「BlackHole 2ch」只有 2 个声道，最多 1 对。" },
        { "blackhole-16ch", "出口「BlackHole 16ch」有 16 个声道，最多 4 对声道（8 声道）。" },
        // No loopback sink at all: the device plays through taps and names no sink.
        { "no-loopback", "出口「当前出口」最多 4 对声道（8 声道）。" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        auto& s = started(c.machine);
        show(s);
        while (addPair()->canAdd())
            click(addPair());
        click(addPair());
        ASSERT_TRUE(addPair()->popover());
        EXPECT_EQ(addPair()->popover()->sentence()->text(), c.sentence);
        addPair()->popover()->close();
        settle();
    }
}

// A name is text, never a pattern: placeholders in it stay as typed, in every form of the sentence.
TEST_F(ChannelsColumnTest, ASinkNameHoldingPlaceholdersIsShownAsTyped)
{
    struct Case {
        const char* machine;
        const char* sink;
        QString sentence;
    };
    const Case cases[] = {
        { "default", "BlackHole %2 %3 %1", "出口「BlackHole %2 %3 %1」只有 2 个声道，最多 1 对。" },
        { "blackhole-16ch", "BlackHole %1 %2",
            "出口「BlackHole %1 %2」有 16 个声道，最多 4 对声道（8 声道）。" },
        // A sink that is no loopback driver: the mixer's cap alone.
        { "default", "Loop %1 %2", "出口「Loop %1 %2」最多 4 对声道（8 声道）。" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sink);
        PairLimitPopover* popover = limitPopoverFor(c.machine, c.sink);
        ASSERT_TRUE(popover);
        EXPECT_EQ(popover->sentence()->text(), c.sentence);
        popover->close();
        settle();
    }
}

// However long the sink's name, the sentence's lines part neither the name from its 「」 nor a
// number from the word it counts: no line starts with 」 and none ends with "最多 1".
TEST_F(ChannelsColumnTest, ThePairLimitSentenceKeepsMarksWithTheNameAndNumbersWithTheirWords)
{
    // Names that end where a line of the sentence ends, or where it breaks before a number's
    // word; without a blank, a name can only be broken anywhere, next to its 」 too.
    const std::string names[] = {
        "BlackHole A %1 %2 %3 B",
        "BlackHole " + std::string(10, 'x'),
        "BlackHole" + std::string(26, 'x'),
        "BlackHole" + std::string(38, 'x'),
        "BlackHole" + std::string(39, 'x'),
        "BlackHole" + std::string(60, 'x'),
        "BlackHole " + QString(5, u'声').toStdString(),
        "BlackHole " + QString(40, u'声').toStdString(),
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        PairLimitPopover* popover = limitPopoverFor("default", name);
        ASSERT_TRUE(popover);
        const QStringList lines = DrawnText::linesOf(*popover->sentence());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            EXPECT_FALSE(lines[i].startsWith(u'」')) << lines.join(" / ").toStdString();
            if (i + 1 < lines.size())
                EXPECT_FALSE(lines[i].back().isDigit() && lines[i + 1].front().script() == QChar::Script_Han)
                    << lines.join(" / ").toStdString();
        }
        popover->close();
        settle();
    }
}

// A sink name longer than a line of the sentence is shortened in its middle to fit one line, and
// the sentence wraps around it without breaking it; the rest of the sentence stays whole.
TEST_F(ChannelsColumnTest, ALongSinkNameInThePairLimitSentenceStaysOnOneLine)
{
    const QString name = QStringLiteral("BlackHole 开头") + QString(290, u'声') + QStringLiteral("结尾");
    SimProfile profile = *SimProfile::builtin("default");
    for (auto& d : profile.devices)
        if (d.name == "BlackHole 2ch")
            d.name = name.toStdString();
    show(started(profile));
    click(addPair());
    ASSERT_TRUE(addPair()->popover());
    QWidget* sentence = addPair()->popover()->sentence();
    const QStringList lines = DrawnText::linesOf(*sentence);
    saveShot(*addPair()->popover(), "pair-limit-popover-long-sink");

    const QFontMetrics metrics = sentence->fontMetrics();
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), sentence->width()) << line.toStdString();
    // Every line drawn has its room: the sentence is as tall as its lines.
    EXPECT_EQ(sentence->height(), metrics.height() + (lines.size() - 1) * metrics.lineSpacing());
    const auto opening = std::ranges::find_if(lines, [](const QString& l) { return l.contains(u'「'); });
    ASSERT_NE(opening, lines.end()) << lines.join(" / ").toStdString();
    ASSERT_TRUE(opening->contains(u'」')) << "the name is broken: " << lines.join(" / ").toStdString();
    const qsizetype from = opening->indexOf(u'「') + 1;
    const QString shown = opening->mid(from, opening->indexOf(u'」') - from);
    EXPECT_TRUE(shown.startsWith("BlackHole 开头") && shown.endsWith("结尾") && shown.contains(u'…'))
        << shown.toStdString();
    EXPECT_EQ(lines.join(QString()), "出口「" + shown + "」只有 2 个声道，最多 1 对。");
}

TEST_F(ChannelsColumnTest, PairsComeAndGoUpToTheLimitAndTheEngineFollows)
{
    auto& s = started("blackhole-16ch");
    show(s);
    const int limit = s.maxPairs(id);
    while (addPair()->canAdd())
        click(addPair());
    ASSERT_EQ(int(cfg().pairs.size()), limit);
    EXPECT_EQ(calls->pairs.size(), cfg().pairs.size());
    EXPECT_EQ(s.statuses().at(id), DeviceStatus::running());
    EXPECT_EQ(column().cards().size(), cfg().pairs.size());
    EXPECT_EQ(area().header(1)->subtitle(), QString::number(2 * limit) + " 声道");
    EXPECT_EQ(addPair()->toolTip(), "当前出口声道已用完");
    addDriverCopy("BlackHole16ch.driver");
    click(addPair()); // at the limit: the popover, no new pair
    EXPECT_EQ(int(cfg().pairs.size()), limit);
    ASSERT_TRUE(addPair()->popover());
    EXPECT_EQ(addPair()->popover()->sentence()->text(),
        "出口「BlackHole 16ch」有 16 个声道，最多 4 对声道（8 声道）。");
    // The sink has its 16 channels already: installing that driver would lift nothing.
    EXPECT_FALSE(addPair()->popover()->installButton());
    addPair()->popover()->close();
    settle();

    // The second card's remove button takes exactly that pair away.
    const Uuid second = cfg().pairs[1].id;
    const QString anchor = "pair:" + QString::fromStdString(second.string());
    click(column().card(second)->removeButton());
    EXPECT_EQ(int(cfg().pairs.size()), limit - 1);
    EXPECT_EQ(column().card(second), nullptr);
    EXPECT_FALSE(canvas->anchors()->resolve(area().content()).contains(anchor));
    EXPECT_EQ(calls->pairs.size(), cfg().pairs.size());
    EXPECT_EQ(column().cards()[1]->titleLabel()->text(), "声道 3 & 4"); // renumbered
    EXPECT_EQ(addPair()->symbol(), "plus.circle");
    EXPECT_EQ(addPair()->toolTip(), "增加一对声道");

    while (!cfg().pairs.empty())
        click(column().cards().front()->removeButton());
    EXPECT_TRUE(column().cards().empty());
    ASSERT_TRUE(column().hint()->isVisible());
    EXPECT_EQ(column().hint()->text(), "没有输出声道，点右上角 + 添加");
    EXPECT_EQ(area().header(1)->subtitle(), "0 声道");

    // The first new pair takes the whole system.
    click(addPair());
    ASSERT_EQ(cfg().pairs.size(), 1u);
    EXPECT_EQ(cfg().pairs[0].sourceKeys(), std::vector<std::string> { wholeSystem });
    EXPECT_FALSE(column().hint()->isVisible());
    EXPECT_EQ(calls->pairs.size(), 1u);
}

TEST_F(ChannelsColumnTest, TheCardsAddMenuPutsWholeSourcesOnThePairOrTakesThemOff)
{
    auto& s = started();
    show(s);
    PairCard* card = column().cards().front();
    QMenu* menu = open(card->addButton());
    EXPECT_EQ(titles(menu),
        (QStringList { "Chatter", "Tunes", "Notepad", "Built-in Microphone", "USB Audio Interface", "--",
            "整个系统（Pass-Thru）" }));
    pick(menu, "Chatter");
    EXPECT_EQ(cfg().pairs[0].sourceKeys(), (std::vector<std::string> { wholeSystem, chatter }));
    EXPECT_EQ(calls->pairs[0].left.back(), (LinkSpec { chatter, 0 }));
    EXPECT_EQ(card->summaryLabel()->text(), "Pass-Thru +1");

    pick(open(card->addButton()), "整个系统（Pass-Thru）");
    EXPECT_EQ(cfg().pairs[0].sourceKeys(), std::vector<std::string> { chatter });
    EXPECT_EQ(card->summaryLabel()->text(), "Chatter");
}

TEST_F(ChannelsColumnTest, AnInputDotSwitchesSingleSourceChannelsIntoItsSide)
{
    auto& s = started();
    s.addSource(s.configs().front().id, tunes);
    show(s);
    PairCard* card = column().cards().front();
    QMenu* left = open(card->inDot(0));
    saveShot(*left, "menu-pair-input");
    EXPECT_EQ(titles(left),
        (QStringList { "✓ Tunes 左", "Tunes 右", "✓ 整个系统 左", "整个系统 右", "清空这一路" }));
    pick(left, "Tunes 右");
    EXPECT_EQ(cfg().pairs[0].linksL.back(), (ChannelLink { tunes, 1 }));
    EXPECT_EQ(calls->pairs[0].left.back(), (LinkSpec { tunes, 1 }));

    pick(open(card->inDot(1)), "清空这一路");
    EXPECT_TRUE(cfg().pairs[0].linksR.empty());
    EXPECT_TRUE(calls->pairs[0].right.empty());
    // Nothing feeds the right side any more: no clear item.
    EXPECT_EQ(
        titles(open(card->inDot(1))), (QStringList { "Tunes 左", "Tunes 右", "整个系统 左", "整个系统 右" }));
}

TEST_F(ChannelsColumnTest, AnOutputDotRoutesThePairIntoEachMonitorsSides)
{
    auto& s = started("blackhole-16ch");
    const Uuid device = s.configs().front().id;
    s.addPair(device);
    show(s);
    // No monitors: nothing to offer, no menu opens.
    EXPECT_TRUE(column().cards()[1]->outDot(0)->menu().empty());
    EXPECT_EQ(open(column().cards()[1]->outDot(0)), nullptr);

    s.addMonitor(device, "BuiltInSpeakerDevice");
    s.addMonitor(device, "USBAudioInterface:0001");
    settle();
    QMenu* menu = open(column().cards()[1]->outDot(1));
    EXPECT_EQ(titles(menu),
        (QStringList { "接到 Built-in Speakers 左声道", "接到 Built-in Speakers 右声道",
            "接到 USB Audio Interface 左声道", "接到 USB Audio Interface 右声道" }));
    const auto syncs = calls->monitors.size();
    const int starts = calls->starts;
    pick(menu, "接到 USB Audio Interface 右声道");
    EXPECT_EQ(cfg().monitors[1].rightSource, 3);
    EXPECT_EQ(cfg().monitors[1].leftSource, 0);
    EXPECT_EQ(calls->starts, starts); // monitors change without a restart
    ASSERT_GT(calls->monitors.size(), syncs);
    EXPECT_EQ(calls->monitors.back()[1].rightSource, 1);
}

TEST_F(ChannelsColumnTest, LevelsAndSinkNamesForTheEdgeCases)
{
    struct Case {
        std::vector<float> levels;
        size_t index;
        std::array<float, 2> expected;
    };
    for (const Case& c : { Case { { 0.1f, 0.2f, 0.3f, 0.4f }, 1, { 0.3f, 0.4f } },
             { { 0.1f, 0.2f, 0.3f }, 1, { 0.3f, 0 } }, { { 0, 0 }, 2, { 0, 0 } } })
        EXPECT_EQ(ChannelsColumn::pairLevels(c.levels, c.index), c.expected) << c.index;

    auto& s = started();
    auto c = s.configs().front();
    EXPECT_EQ(PairLimitPopover::sinkName(s, c), "BlackHole 2ch");
    c.sinkUID = "UnpluggedSink:UID";
    EXPECT_EQ(PairLimitPopover::sinkName(s, c), "当前出口");
}
