// The sources column on a running device: its cards, suggestions and menus, each gesture a real
// mouse event, each result checked in the store's config and in the running engine.
#include "UI/CanvasFixture.h"

#include "Audio/SteppedMachine.h"
#include "Model/SourceKey.h"
#include "UI/Canvas/ColumnHeader.h"
#include "UI/Canvas/GainInfoPopover.h"
#include "UI/Cards/EmptyHint.h"
#include "UI/Cards/GainHintButton.h"
#include "UI/Cards/SourceCard.h"
#include "UI/Cards/SourcesColumn.h"
#include "UI/Cards/SuggestionButton.h"
#include "UI/Cards/VolumeRow.h"
#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/OnPill.h"
#include "UI/Controls/SymbolButton.h"
#include "UI/Wires/NodeAnchors.h"

#include <algorithm>

namespace {

// True when any pair in the engine's most recently recorded plan lists the key among its sources,
// so a test can see that a change reached the running engine and not only the stored config.
bool planHas(const EngineCalls& calls, const std::string& key)
{
    return std::ranges::any_of(calls.pairs, [&](const PairSpec& p) {
        const auto keys = p.sourceKeys();
        return std::ranges::find(keys, key) != keys.end();
    });
}

// Recovers each card's source key from the id of its first dot by dropping that id's first seven
// and last two characters; the result keeps the column's card order, which the tests compare
// against whole vectors.
std::vector<std::string> keysOf(const std::vector<SourceCard*>& cards)
{
    std::vector<std::string> keys;
    for (auto* card : cards)
        keys.push_back(card->dot(0)->id().mid(7).chopped(2).toStdString());
    return keys;
}
}

class SourcesColumnTest : public CanvasFixture {
protected:
    // Dereferences the sources column without a check, so show() must have built the area first.
    SourcesColumn& column() const { return *area().sources(); }
    // The suggestion buttons' texts in the order the column lays them out.
    QStringList names() const
    {
        QStringList list;
        for (auto* b : column().suggestions())
            list << b->text();
        return list;
    }
};

TEST_F(SourcesColumnTest, ThePillSwitchesASourceOffAndOnInTheRunningEngine)
{
    auto& s = started();
    s.addSource(s.configs().front().id, tunes);
    show(s);
    SourceCard* card = column().card(tunes);
    ASSERT_NE(card, nullptr);
    // The start count is taken here so each toggle can be shown to cost exactly one engine
    // restart.
    const int starts = calls->starts;

    // Switching off records the key in disabledSources and drops it from the plan, while the
    // device keeps running.
    click(card->pill());
    EXPECT_EQ(cfg().disabledSources, std::vector<std::string> { tunes });
    EXPECT_EQ(calls->starts, starts + 1);
    EXPECT_FALSE(planHas(*calls, tunes));
    EXPECT_EQ(s.statuses().at(id), DeviceStatus::running());
    // The same card, now shown off with the plain border.
    EXPECT_EQ(column().card(tunes), card);
    EXPECT_FALSE(card->pill()->isOn());
    EXPECT_FALSE(card->isActive());

    // The second click undoes the first: the disabled list empties and the plan carries the source
    // again.
    click(card->pill());
    EXPECT_TRUE(cfg().disabledSources.empty());
    EXPECT_TRUE(planHas(*calls, tunes));
    EXPECT_TRUE(card->pill()->isOn());
}

TEST_F(SourcesColumnTest, AnApplicationSliderSetsItsGainOnly)
{
    auto& s = started();
    s.addSource(s.configs().front().id, tunes);
    show(s);
    // Both volumes are recorded beforehand to prove that an application's slider changes only that
    // application's gain.
    const auto systemVolume = s.systemVolume();
    const auto machineVolume = machine->volume(speakers, Scope::output, 0);

    SourceCard* card = column().card(tunes);
    // The drag ends at about half the track, which the config stores as a gain near 0.5 and the
    // row shows as "50%".
    slide(card->volumeRow()->slider(), 0.9, 0.5);
    EXPECT_NEAR(cfg().sourceGains.at(tunes), 0.5, 0.01);
    ASSERT_FALSE(calls->gains.empty());
    EXPECT_EQ(calls->gains.back().first, tunes);
    // The engine is handed exactly the value the config stores, not a value rounded for display.
    EXPECT_DOUBLE_EQ(calls->gains.back().second, cfg().sourceGains.at(tunes));
    EXPECT_EQ(card->volumeRow()->percentText(), "50%");
    EXPECT_EQ(s.systemVolume(), systemVolume);
    EXPECT_EQ(machine->volume(speakers, Scope::output, 0), machineVolume);
}

TEST_F(SourcesColumnTest, TheWholeSystemSliderAlsoSetsTheMachinesOutputVolume)
{
    auto& s = started();
    show(s);
    SourceCard* card = column().card(wholeSystem);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->titleLabel()->text(), "Pass-Thru");
    EXPECT_EQ(card->subtitleLabel()->text(), "整个系统 · 所有 App 的声音");

    // Unlike an application card, this slider also sets the system volume, as a float, and the
    // machine's output volume on speakers channel 0.
    slide(card->volumeRow()->slider(), 0.5);
    const double gain = cfg().sourceGains.at(wholeSystem);
    EXPECT_NEAR(gain, 0.5, 0.01);
    EXPECT_EQ(calls->gains.back(), (std::pair<std::string, double> { wholeSystem, gain }));
    ASSERT_TRUE(s.systemVolume());
    EXPECT_FLOAT_EQ(*s.systemVolume(), float(gain));
    EXPECT_NEAR(*machine->volume(speakers, Scope::output, 0), gain, 1e-6);
}

TEST_F(SourcesColumnTest, TheRemoveButtonTakesTheSourceOutOfTheDeviceAndTheCardAway)
{
    auto& s = started();
    s.addSource(s.configs().front().id, tunes);
    show(s);
    // Wires find a source's card through the anchor named "src:" plus its key; it must exist
    // before the removal for its absence afterwards to mean anything.
    const QString anchor = QString::fromStdString("src:" + tunes);
    ASSERT_TRUE(canvas->anchors()->resolve(area().content()).contains(anchor));

    // Removal clears the source from the config and the plan and deletes the card and its anchor,
    // leaving only the whole-system card.
    click(column().card(tunes)->removeButton());
    EXPECT_TRUE(cfg().sources.empty());
    EXPECT_FALSE(cfg().isLinked(tunes));
    EXPECT_FALSE(planHas(*calls, tunes));
    EXPECT_EQ(column().card(tunes), nullptr);
    EXPECT_FALSE(canvas->anchors()->resolve(area().content()).contains(anchor));
    EXPECT_EQ(keysOf(column().cards()), std::vector<std::string> { wholeSystem });
}

TEST_F(SourcesColumnTest, APlayingApplicationIsSuggestedAndAClickAddsIt)
{
    auto& s = started();
    show(s);
    // Playing applications are offered in name order.
    EXPECT_EQ(names(), (QStringList { "Chatter 正在播放", "Tunes 正在播放" }));

    // The first suggestion, Chatter, is added; its card goes before the whole-system card, and it
    // leaves the suggestion list.
    click(column().suggestions().front());
    EXPECT_EQ(cfg().sources, std::vector<std::string> { chatter });
    EXPECT_TRUE(planHas(*calls, chatter));
    EXPECT_EQ(names(), QStringList { "Tunes 正在播放" });
    EXPECT_EQ(keysOf(column().cards()), (std::vector<std::string> { chatter, wholeSystem }));
}

TEST_F(SourcesColumnTest, OnlyTheFirstThreePlayingApplicationsAreSuggested)
{
    auto& s = started();
    for (const char* name : { "Atlas", "Beacon", "Cirrus" })
        machine->addProcess(audiotest::appSpec(name, SimSignalSpec::tone(300, 0.2f)));
    // The clock is advanced before the column is built so that the new processes count as playing.
    advance(2.5);
    show(s);
    // Playing applications in name order: Atlas, Beacon, Chatter, Cirrus, Tunes.
    EXPECT_EQ(names(), (QStringList { "Atlas 正在播放", "Beacon 正在播放", "Chatter 正在播放" }));
    // Adding Atlas moves the window of three along, so the fourth name, Cirrus, now shows.
    click(column().suggestions()[0]);
    EXPECT_EQ(names(), (QStringList { "Beacon 正在播放", "Chatter 正在播放", "Cirrus 正在播放" }));
}

TEST_F(SourcesColumnTest, AnEmptyDeviceShowsItsSuggestionsAboveTheHint)
{
    auto& s = started();
    show(s);
    // Removing the only default source leaves the device with no source keys at all.
    click(column().card(wholeSystem)->removeButton());
    EXPECT_TRUE(cfg().allSourceKeys().empty());
    EXPECT_TRUE(column().cards().empty());
    ASSERT_TRUE(column().hint()->isVisible());
    EXPECT_EQ(column().hint()->text(), "用右上角 + 添加来源");
    // The suggestions stay on screen and sit above the hint.
    EXPECT_LT(column().suggestions().back()->y(), column().hint()->y());
    EXPECT_EQ(area().header(0)->subtitle(), "还没有来源");
}

TEST_F(SourcesColumnTest, OnATapDeviceApplicationsShowTheHintRowAndItOpensTheExplanation)
{
    auto& s = started("no-loopback");
    s.addSource(s.configs().front().id, tunes);
    show(s);
    // This machine gives the device no mixer path, so an application gain cannot take effect.
    ASSERT_FALSE(s.usesMixer(id));
    SourceCard* app = column().card(tunes);
    ASSERT_TRUE(app->gainHint()->isVisible());
    // The whole-system card keeps its volume row even here.
    EXPECT_TRUE(column().card(wholeSystem)->volumeRow()->isVisible());
    EXPECT_EQ(area().header(0)->subtitle(), "2 个来源 · 音量需 BlackHole");

    // Clicking inside the hint opens the gain explanation without changing the device's sources.
    click(app->gainHint(), QPoint(20, 8));
    EXPECT_NE(canvas->gainInfo(), nullptr);
    EXPECT_EQ(cfg().sources, std::vector<std::string> { tunes });
}

TEST_F(SourcesColumnTest, TheDotMenuPutsTheSourceOnEachPairOrTakesItOff)
{
    auto& s = started("blackhole-16ch");
    const Uuid device = s.configs().front().id;
    s.addSource(device, tunes);
    s.addPair(device);
    s.toggleSource(device, s.config(device)->pairs[1].id, tunes); // pair 2 copied the first pair's wiring
    show(s);
    // The second dot's menu lists every pair and marks with a check only the pairs that already
    // carry the source.
    QMenu* menu = open(column().card(tunes)->dot(1));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(titles(menu), (QStringList { "✓ 声道 1 & 2", "声道 3 & 4" }));
    pick(menu, "声道 3 & 4");
    EXPECT_TRUE(std::ranges::count(cfg().pairs[1].sourceKeys(), tunes));
    // The engine's second pair gains the source on its right side at channel 1.
    EXPECT_EQ(calls->pairs[1].right.back(), (LinkSpec { tunes, 1 }));
    // Picking a checked pair takes the source off that pair.
    pick(open(column().card(tunes)->dot(0)), "✓ 声道 1 & 2");
    EXPECT_FALSE(std::ranges::count(cfg().pairs[0].sourceKeys(), tunes));
}

TEST_F(SourcesColumnTest, AddSourceMenuWithOnePairTogglesTheSourceOnTheDevice)
{
    auto& s = started();
    show(s);
    QMenu* menu = open(area().addSourceButton());
    EXPECT_EQ(titles(menu),
        (QStringList { "# 应用程序", "Chatter ▶", "Tunes ▶", "Notepad", "Built-in Microphone",
            "USB Audio Interface", "# 系统", "整个系统（Pass-Thru）", "# 输入设备", "麦克风 / 声卡输入" }));
    // With no mixer path available on this machine, the input-device entry is shown but disabled.
    EXPECT_EQ(action(menu, "麦克风 / 声卡输入")->isEnabled(), false);
    // With a single pair an entry has no submenu, and a pick toggles the source on the device
    // directly.
    EXPECT_EQ(pick(menu, "Tunes ▶"), nullptr); // a plain entry, no submenu
    EXPECT_EQ(cfg().sources, std::vector<std::string> { tunes });
    EXPECT_TRUE(planHas(*calls, tunes));

    pick(open(area().addSourceButton()), "Tunes ▶");
    EXPECT_TRUE(cfg().sources.empty());
    EXPECT_FALSE(cfg().isLinked(tunes));
}

TEST_F(SourcesColumnTest, AddSourceMenuWithTwoPairsAddsANewSourceIntoTheChosenPairOnly)
{
    auto& s = started("blackhole-16ch");
    s.addPair(s.configs().front().id);
    show(s);
    // The first pair is copied so the test can show it is left untouched by the add.
    const auto before = cfg().pairs;
    QMenu* menu = open(area().addSourceButton());
    saveShot(*menu, "menu-add-source");
    QMenu* sub = pick(menu, "Tunes ▶");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(titles(sub), (QStringList { "声道 1 & 2", "声道 3 & 4" }));
    saveShot(*sub, "menu-add-source-pairs");
    // Adding the source and linking it into the chosen pair must come in a single engine apply.
    const int starts = calls->starts;
    pick(sub, "声道 3 & 4");
    EXPECT_EQ(calls->starts, starts + 1); // one apply
    EXPECT_EQ(cfg().sources, std::vector<std::string> { tunes });
    EXPECT_EQ(cfg().pairs[0], before[0]);
    // A new source joins the pair with its channel 0 on the left and its channel 1 on the right.
    EXPECT_EQ(cfg().pairs[1].linksL.back(), (ChannelLink { tunes, 0 }));
    EXPECT_EQ(cfg().pairs[1].linksR.back(), (ChannelLink { tunes, 1 }));
    EXPECT_EQ(calls->pairs[1].left.back(), (LinkSpec { tunes, 0 }));

    // Once added, the submenu toggles the source on each pair.
    sub = pick(open(area().addSourceButton()), "Tunes ▶");
    pick(sub, "声道 1 & 2");
    // The source is appended after the pair's existing whole-system key.
    EXPECT_EQ(cfg().pairs[0].sourceKeys(), (std::vector<std::string> { wholeSystem, tunes }));
}

TEST_F(SourcesColumnTest, AddSourceMenuEdgeCases)
{
    // No pairs: every entry is an empty submenu, and the dots' menus are empty.
    auto& s = started();
    const Uuid device = s.configs().front().id;
    // With the device's only pair removed, there is nothing to link a source to.
    s.removePair(device, s.config(device)->pairs[0].id);
    s.addSource(device, tunes);
    // Item indices follow the layout seen in the add-menu test: 0 is the applications heading, 1
    // Chatter, 2 Tunes, and 7 the whole-system entry.
    const auto noPairs = SourcesColumn::sourcesMenu(s, *s.config(device));
    ASSERT_EQ(noPairs[1].kind, MenuItem::Kind::submenu);
    EXPECT_TRUE(noPairs[1].children.empty());
    EXPECT_EQ(noPairs[7].kind, MenuItem::Kind::submenu);
    EXPECT_TRUE(SourcesColumn::sourcePortMenu(s, *s.config(device), tunes).empty());
    // Added entries carry the check mark, the others the plus.
    EXPECT_EQ(noPairs[2].title, "Tunes ▶");
    EXPECT_EQ(noPairs[2].symbol, "checkmark");
    EXPECT_EQ(noPairs[1].symbol, "plus");

    // A tap device cannot take inputs; with nothing offered the first section says so.
    auto& tap = started("no-loopback");
    // Every process is removed and both inputs are unplugged, so no application or input can be
    // offered.
    for (pid_t pid : { 501, 502, 503, 504 })
        machine->removeProcess(pid);
    machine->unplugDevice("BuiltInMicrophoneDevice");
    machine->unplugDevice("USBAudioInterface:0001");
    advance(2.5);
    // Each section's empty state is shown as a placeholder title in place of entries.
    const auto items = SourcesColumn::sourcesMenu(tap, tap.configs().front());
    QStringList list;
    for (const auto& item : items)
        list << item.title;
    EXPECT_EQ(list,
        (QStringList { "应用程序", "没有检测到 App", "系统", "整个系统（Pass-Thru）", "输入设备",
            "需要 BlackHole 混音路径，当前不可用" }));
}

// A hand-edited gain or device volume outside 0…1 is brought into that range when the file is read:
// the card shows what the engine is given, config.json holds it after the start's write, and a
// press on the knob without moving leaves the level as it was.
TEST_F(SourcesColumnTest, StoredGainsOutsideTheSlidersRangeShowAndPlayAsBroughtIntoIt)
{
    struct Case {
        const char* stored; // the number in config.json, for the gain and the device volume
        QString shown;
        // For example, a stored "2" is shown as "100%" and kept as 1.0, and a stored "-3" is kept
        // as 0.0.
        double kept; // what the engine is given and the file holds after the next write
    };
    const Case cases[] = {
        { "0.5", "50%", 0.5 },
        { "1", "100%", 1.0 },
        { "2", "100%", 1.0 },
        { "5", "100%", 1.0 },
        { "1e308", "100%", 1.0 },
        { "-3", "0%", 0.0 },
        { "-1e308", "0%", 0.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The canvas, store, files and call record are all rebuilt for each case so that no case
        // sees another's saved file or recorded engine calls.
        canvas.reset();
        store.reset();
        forgetFiles();
        calls = std::make_shared<EngineCalls>();
        // The same stored text serves as both the source gain and the device volume, making the
        // file one the store must range-limit as it reads it.
        writeAppSupportFile("config.json",
            R"([{"name":"P","sources":[")" + tunes + R"("],"sourceGains":{")" + tunes + R"(":)" + c.stored
                + R"(},"volume":)" + c.stored + "}]");
        auto& s = makeStore(observedEngines(calls));
        s.start();
        show(s);
        SourceCard* card = column().card(tunes);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->volumeRow()->percentText(), c.shown);
        // The limited gain is what the engine receives at start, not the raw number from the file.
        EXPECT_EQ(calls->startGains.at(tunes), c.kept);
        ASSERT_FALSE(calls->volumes.empty());
        EXPECT_EQ(calls->volumes.back(), c.kept);
        // The start's own write replaces the out-of-range numbers in the file.
        EXPECT_EQ(savedJson()[0]["sourceGains"][tunes], c.kept);
        EXPECT_EQ(savedJson()[0]["volume"], c.kept);

        // Sliding to the level already shown must send the engine that same level within 0.01.
        slide(card->volumeRow()->slider(), c.kept);
        ASSERT_FALSE(calls->gains.empty());
        EXPECT_NEAR(calls->gains.back().second, c.kept, 0.01);
        EXPECT_NEAR(cfg().sourceGains.at(tunes), c.kept, 0.01);
    }
}
