// Linking with the mouse: drags and clicks on real port dots against the real store, what they do
// to the device's config, and that a dragged link reaches the running mixer.
#include "UI/LinkingFixture.h"

#include "Audio/MixerTestRig.h"
#include "UI/Wires/PortLinking.h"

#include <QScrollBar>

#include <functional>
#include <variant>

namespace {

using PortRef = PortLinking::PortRef;


// Returns the pair in cfg whose id matches; callers only pass ids read from the same device's
// pairs, because the find result is dereferenced without a check.
ChannelPair& pairOf(VirtualDeviceConfig& cfg, const Uuid& id)
{
    return *std::ranges::find_if(cfg.pairs, [&](const ChannelPair& p) { return p.id == id; });
}

}

// Every case here first builds the same baseline device through the store, then writes its port
// ids with placeholders that resolve() turns into real ids.
class PortLinkingTest : public LinkingFixture {
protected:
    // p0 and p1 are the two pair ids and m the monitor id; all stay default when baseline() gives
    // up.
    struct Ids {
        Uuid p0, p1, m;
    };

    // The device every case starts from: the whole-system mix in both pairs, Tunes in no pair,
    // Chatter in the second pair only, and one monitor on the first pair.
    Ids baseline()
    {
        auto& s = started("blackhole-16ch"); // room for more than one pair
        const Uuid id = configID();
        // Adding one pair to the device's first pair gives the two that the cases rely on.
        s.addPair(id);
        EXPECT_EQ(config().pairs.size(), 2u);
        // Returning early keeps the code from reading pairs[1] when the pair could not be added;
        // the EXPECT above already marks the case as failed.
        if (config().pairs.size() != 2)
            return {};
        Ids ids { config().pairs[0].id, config().pairs[1].id, {} };
        s.addSource(id, tunes);
        s.toggleSource(id, ids.p0, tunes);
        s.addSource(id, chatter);
        s.toggleSource(id, ids.p0, chatter);
        s.toggleSource(id, ids.p1, chatter);
        s.addMonitor(id, "BuiltInSpeakerDevice");
        // at(0) throws rather than reading past the end if the monitor was not added.
        ids.m = config().monitors.at(0).id;
        return ids;
    }

    // "{P0}", "{P1}", "{M}", "{tunes}", "{chatter}" and "{global}" written out.
    static QString resolve(QString text, const Ids& ids)
    {
        // Replaces every occurrence of each placeholder, so a string without any comes back
        // unchanged; an empty armedAfter thus stays empty and matches "no port armed".
        text.replace("{P0}", QString::fromStdString(ids.p0.string()));
        text.replace("{P1}", QString::fromStdString(ids.p1.string()));
        text.replace("{M}", QString::fromStdString(ids.m.string()));
        text.replace("{tunes}", QString::fromStdString(tunes));
        text.replace("{chatter}", QString::fromStdString(chatter));
        text.replace("{global}", QString::fromStdString(SourceKey::systemGlobal));
        return text;
    }
};

// A table of gestures, each run against a fresh baseline and canvas, checked by the config edit it
// must make and by the armed port it leaves behind.
TEST_F(PortLinkingTest, DragsAndClicksOnDotsEditTheConfig)
{
    // Where a drag ends: on a dot, on a card's body (its anchor key), or in empty space.
    struct Onto {
        // A non-empty port wins; otherwise a non-empty card key means the card's body, and with
        // both empty the drag ends in empty space.
        QString port;
        QString card = {};
    };
    const Onto emptySpace;
    struct Drag {
        QString from;
        Onto onto;
        // Alt or Shift held through the drag turns on move mode, as the last three cases show.
        Qt::KeyboardModifiers modifiers = {};
    };
    struct Click {
        QString port;
    };
    using Step = std::variant<Drag, Click>;
    using Edit = std::function<void(VirtualDeviceConfig&, const Ids&)>;
    // Leaves the expected config equal to the one before, which also makes the loop check that the
    // device did not restart.
    const Edit nothing = [](VirtualDeviceConfig&, const Ids&) {};
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Edit edit;
        // The port id, with placeholders, that should be armed once the steps are done; empty
        // means none.
        QString armedAfter = {};
    };
    // Shared by the first three cases: a drag in either direction, or the same drag twice, gives
    // one link from Tunes' channel 0 on p0's right side and no duplicate.
    const auto tunesLeftToP0Right = [](VirtualDeviceConfig& c, const Ids& i) {
        pairOf(c, i.p0).linksR.push_back({ tunes, 0 });
    };
    const Case cases[] = {
        { "source left dot onto a pair's right input", { Drag { "srcOut:{tunes}:0", { "pairIn:{P0}:1" } } },
            tunesLeftToP0Right },
        { "the reverse direction", { Drag { "pairIn:{P0}:1", { "srcOut:{tunes}:0" } } }, tunesLeftToP0Right },
        { "repeating a link changes nothing",
            { Drag { "srcOut:{tunes}:0", { "pairIn:{P0}:1" } },
                Drag { "srcOut:{tunes}:0", { "pairIn:{P0}:1" } } },
            tunesLeftToP0Right },
        { "a link that is there already", { Drag { "srcOut:{global}:0", { "pairIn:{P1}:0" } } }, nothing },
        { "source onto a pair card's body adds both channels",
            { Drag { "srcOut:{tunes}:1", { "", "pair:{P1}" } } },
            [](VirtualDeviceConfig& c, const Ids& i) {
                // Dropping on a pair's body links both channels whichever dot was dragged: here
                // channel 1 was dragged, yet the left side gets channel 0 and the right side
                // channel 1.
                pairOf(c, i.p1).linksL.push_back({ tunes, 0 });
                pairOf(c, i.p1).linksR.push_back({ tunes, 1 });
            } },
        { "onto the body of a pair holding the source",
            { Drag { "srcOut:{chatter}:0", { "", "pair:{P1}" } } }, nothing },
        { "source into empty space", { Drag { "srcOut:{global}:0", emptySpace } }, nothing },
        { "monitor input into empty space", { Drag { "monIn:{M}:1", emptySpace } },
            [](VirtualDeviceConfig& c, const Ids&) { c.monitors[0].rightSource = -1; } },
        { "pair output into empty space", { Drag { "pairOut:{P0}:0", emptySpace } },
            [](VirtualDeviceConfig& c, const Ids&) { c.monitors[0].leftSource = -1; } },
        { "pair output nobody listens to into empty space", { Drag { "pairOut:{P1}:1", emptySpace } },
            nothing },
        { "a click on a pair output a monitor listens to disconnects that side",
            { Click { "pairOut:{P0}:1" } },
            [](VirtualDeviceConfig& c, const Ids&) { c.monitors[0].rightSource = -1; } },
        { "pair output onto a monitor input", { Drag { "pairOut:{P1}:1", { "monIn:{M}:0" } } },
            [](VirtualDeviceConfig& c, const Ids&) { c.monitors[0].leftSource = 3; } },
        { "release on the origin", { Drag { "srcOut:{tunes}:0", { "srcOut:{tunes}:0" } } }, nothing },
        { "a source in no pair arms", { Click { "srcOut:{tunes}:0" } }, nothing, "srcOut:{tunes}:0" },
        { "clicking the armed dot disarms", { Click { "srcOut:{tunes}:0" }, Click { "srcOut:{tunes}:0" } },
            nothing },
        { "arm a source, click a pair input", { Click { "srcOut:{tunes}:0" }, Click { "pairIn:{P1}:0" } },
            [](VirtualDeviceConfig& c, const Ids& i) {
                // The armed Tunes channel 0 meets p1's left input (side 0), so only linksL grows.
                pairOf(c, i.p1).linksL.push_back({ tunes, 0 });
            } },
        { "arm a pair input, click a source", { Click { "pairIn:{P1}:1" }, Click { "srcOut:{tunes}:1" } },
            [](VirtualDeviceConfig& c, const Ids& i) {
                // The order of arming does not matter: the armed input is the right side and the
                // clicked source is channel 1, so linksR gets Tunes 1.
                pairOf(c, i.p1).linksR.push_back({ tunes, 1 });
            } },
        { "arm a pair output, click a monitor input", { Click { "pairOut:{P1}:1" }, Click { "monIn:{M}:0" } },
            [](VirtualDeviceConfig& c, const Ids&) { c.monitors[0].leftSource = 3; } },
        { "two clicks that do not connect only disarm",
            { Click { "srcOut:{tunes}:0" }, Click { "srcOut:{chatter}:0" } }, nothing },
        { "a source in exactly one pair leaves it on a click", { Click { "srcOut:{chatter}:1" } },
            [](VirtualDeviceConfig& c, const Ids& i) {
                // Clicking one channel of Chatter removes both of its links from p1, not only
                // channel 1's.
                std::erase(pairOf(c, i.p1).linksL, ChannelLink { chatter, 0 });
                std::erase(pairOf(c, i.p1).linksR, ChannelLink { chatter, 1 });
            } },
        { "a pair input with one source drops it on a click", { Click { "pairIn:{P0}:1" } },
            [](VirtualDeviceConfig& c, const Ids& i) {
                // p0 holds only the whole-system mix, so one click on its right input empties both
                // sides.
                pairOf(c, i.p0).linksL.clear();
                pairOf(c, i.p0).linksR.clear();
            } },
        { "a monitor input click toggles its route",
            { Click { "monIn:{M}:0" }, Click { "monIn:{M}:0" }, Click { "monIn:{M}:1" } },
            [](VirtualDeviceConfig& c, const Ids&) { c.monitors[0].rightSource = -1; } },
        { "an unrouted right side clicked comes back to the right side",
            { Click { "monIn:{M}:1" }, Click { "monIn:{M}:1" } }, nothing },
        { "move mode with Alt moves the link",
            { Drag { "srcOut:{global}:0", { "pairIn:{P1}:1" }, Qt::AltModifier } },
            [](VirtualDeviceConfig& c, const Ids& i) {
                // Moving the whole-system channel 0 takes it off every left side it fed, in both
                // pairs, and then adds it to p1's right side next to the mix's channel 1.
                std::erase(pairOf(c, i.p0).linksL, ChannelLink { SourceKey::systemGlobal, 0 });
                std::erase(pairOf(c, i.p1).linksL, ChannelLink { SourceKey::systemGlobal, 0 });
                pairOf(c, i.p1).linksR.push_back({ SourceKey::systemGlobal, 0 });
            } },
        { "move mode with Shift does the same",
            { Drag { "srcOut:{tunes}:1", { "pairIn:{P0}:0" }, Qt::ShiftModifier } },
            [](VirtualDeviceConfig& c, const Ids& i) {
                // Tunes channel 1 fed nothing, so moving it simply adds the link.
                pairOf(c, i.p0).linksL.push_back({ tunes, 1 });
            } },
        { "move mode onto a pair card's body adds as without it",
            { Drag { "srcOut:{tunes}:0", { "", "pair:{P0}" }, Qt::ShiftModifier } },
            [](VirtualDeviceConfig& c, const Ids& i) {
                // Move mode makes no difference on a card body: both channels are added just as in
                // the plain card drop.
                pairOf(c, i.p0).linksL.push_back({ tunes, 0 });
                pairOf(c, i.p0).linksR.push_back({ tunes, 1 });
            } },
    };

    // Each case builds its own device and canvas; canvas.reset() at the end makes the next
    // openCanvas start from nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ids ids = baseline();
        openCanvas();
        // Snapshot taken after the canvas opens, so the case's edit is applied to exactly the
        // config the gestures start from.
        const VirtualDeviceConfig before = config();
        const int startsBefore = calls->starts;

        for (const Step& step : c.steps) {
            if (const auto* click = std::get_if<Click>(&step)) {
                this->click(resolve(click->port, ids));
                continue;
            }
            const auto& d = std::get<Drag>(step);
            // A point with no dot or card under it on the default canvas size.
            QPointF point(450, 420); // nothing there
            if (!d.onto.port.isEmpty())
                point = centreOf(resolve(d.onto.port, ids));
            else if (!d.onto.card.isEmpty())
                point = portDrag().cards.at(resolve(d.onto.card, ids)).center() + QPointF(0, 30);
            drag(resolve(d.from, ids), point, d.modifiers);
        }

        VirtualDeviceConfig expected = before;
        c.edit(expected, ids);
        EXPECT_EQ(config(), expected);
        // The file written out must match the store, so each change is also saved.
        EXPECT_EQ(savedJson(), storeJson());
        // Only checked for no-op cases; a real change may restart the device.
        if (expected == before) {
            EXPECT_EQ(calls->starts, startsBefore) << "the device restarted for nothing";
        }
        // armed() is empty when nothing is armed, and value_or("") turns that into the empty
        // string that an unset armedAfter resolves to.
        EXPECT_EQ(portDrag().armed().value_or(""), resolve(c.armedAfter, ids));
        // No drag origin or move mode may outlive a gesture, or it would change the next step's
        // meaning.
        EXPECT_FALSE(portDrag().origin());
        EXPECT_FALSE(portDrag().moveMode());
        canvas.reset();
    }
}

// Drop points are in the canvas content's coordinates, so scrolling must not shift where a release
// lands.
TEST_F(PortLinkingTest, DropsLandRightOnAScrolledCanvas)
{
    const Ids ids = baseline();
    openCanvas({ 420, 300 }); // far smaller than the content
    auto* area = canvas->area();
    area->horizontalScrollBar()->setValue(220);
    area->verticalScrollBar()->setValue(90);
    settle();
    // setValue clamps to the bar's range, so these confirm that the canvas really scrolled on both
    // axes.
    ASSERT_GT(area->horizontalScrollBar()->value(), 0);
    ASSERT_GT(area->verticalScrollBar()->value(), 0);

    drag(resolve("srcOut:{tunes}:0", ids), centreOf(resolve("pairIn:{P1}:1", ids)));
    auto cfg = config();
    // back() is the newest link; p1's right side already held the mix and Chatter before the drag.
    EXPECT_EQ(pairOf(cfg, ids.p1).linksR.back(), (ChannelLink { tunes, 0 }));
    EXPECT_EQ(portDrag().point(), centreOf(resolve("pairIn:{P1}:1", ids)));
}

TEST_F(PortLinkingTest, HitTestPicksTheNearestOfOverlappingPorts)
{
    const Ids ids = baseline();
    openCanvas();
    const QString left = resolve("pairIn:{P0}:0", ids);
    const QString right = resolve("pairIn:{P0}:1", ids);
    const QPointF a = centreOf(left), b = centreOf(right);
    // The cases below depend on the two inputs being 25 points apart vertically.
    ASSERT_NEAR(b.y() - a.y(), 25, 1e-9);
    struct Case {
        QPointF point;
        QString port;
    };
    // Points are checked against the nearest port: a+12 lies 12 from a and 13 from b, so it hits
    // left, and b−12 hits right; (17.9, 17.9) still hits although its straight-line distance is
    // about 25.3, so the reach is measured per axis, and 18.1 above a hits nothing.
    for (const Case& c : { Case { a, left }, { b, right }, { a + QPointF(0, 12), left },
             { b - QPointF(0, 12), right }, { a - QPointF(0, 17.9), left },
             { b + QPointF(17.9, 17.9), right }, { a - QPointF(0, 18.1), "" } }) {
        // hitPort gives the port id and its stored frame, or nothing when no port is within reach.
        const auto hit = canvas->linking()->hitPort(c.point);
        EXPECT_EQ(hit ? hit->first : QString(), c.port) << c.point.x() << "," << c.point.y();
        if (hit) { // the frame as stored, not grown
            EXPECT_EQ(hit->second.size(), QSizeF(8, 8));
        }
    }
}

// The text after the last colon is the side and must be digits only; the kind prefix is
// case-sensitive; a source key may hold colons or be empty; pair and monitor ids must parse as
// UUIDs, in lower case too, with nothing extra.
TEST(PortIdParsing, ReadsKindIdentityAndSideBack)
{
    const Uuid id = Uuid::random();
    const QString uuid = QString::fromStdString(id.string());
    // Builds the expected source reference with no UUID.
    const auto source = [](std::string key, int c) {
        return PortRef { PortRef::Kind::source, std::move(key), {}, c };
    };
    struct Case {
        QString text;
        std::optional<PortRef> parsed;
    };
    const Case cases[] = {
        { "srcOut:/Applications/Tunes.app:1", source("/Applications/Tunes.app", 1) },
        { "srcOut:input:USB:Audio:0001:0", source("input:USB:Audio:0001", 0) },
        { "srcOut:a::b:1", source("a::b", 1) },
        { "srcOut:ends with:::0", source("ends with::", 0) },
        { "srcOut::1", source("", 1) },
        { "pairIn:" + uuid + ":1", PortRef { PortRef::Kind::pairIn, "", id, 1 } },
        { "pairOut:" + uuid.toLower() + ":0", PortRef { PortRef::Kind::pairOut, "", id, 0 } },
        { "monIn:" + uuid + ":1", PortRef { PortRef::Kind::monitorIn, "", id, 1 } },
        { "srcOut:key", std::nullopt },
        { "srcOut:key:", std::nullopt },
        { "srcOut:key:x1", std::nullopt },
        { "srcOut:key: 1", std::nullopt },
        { "SrcOut:key:0", std::nullopt },
        { "pairin:" + uuid + ":0", std::nullopt },
        { "pairIn:not-a-uuid:0", std::nullopt },
        { "monIn:" + uuid + ":extra:0", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortLinking::parsePort(c.text), c.parsed) << c.text.toStdString();
}

TEST_F(PortLinkingTest, ADraggedLinkReachesTheRunningMixer)
{
    auto& s = started();
    const Uuid id = configID();
    ASSERT_TRUE(s.usesMixer(id));
    // Tunes (a 440 Hz tone at 0.3) has a card but feeds nothing; the pair is empty.
    const Uuid pair = config().pairs[0].id;
    // Toggling the whole-system mix and then Tunes out of the only pair leaves it empty, which the
    // assertion below confirms.
    s.toggleSource(id, pair, SourceKey::systemGlobal);
    s.addSource(id, tunes);
    s.toggleSource(id, pair, tunes);
    ASSERT_TRUE(config().pairs[0].linksL.empty());
    openCanvas();

    // Links Tunes' left channel to the pair's left input, and nothing else.
    drag(PortIds::sourceOutput(tunes, 0), centreOf(PortIds::pairInput(pair, 0)));
    ASSERT_EQ(config().pairs[0].linksL, (std::vector<ChannelLink> { { tunes, 0 } }));
    // The edit must leave the device running, or the probe would read nothing.
    ASSERT_EQ(s.statuses().at(id), DeviceStatus::running());

    // Another program reading the device hears Tunes' left channel on the left side only, at
    // tone × gain 1 × device volume 0.4 × the mixer's master factor.
    MixerTestRig::DeviceProbe probe(s.runtimes().at(id).aggregateID);
    machine->step(24);
    // The first four buffers are skipped so that start-up output does not count.
    const size_t settled = 4 * machine->bufferFrames();
    // 0.3 × 0.4 × 1.412 ≈ 0.1694; the tolerance below is 0.2% of that plus 1e-4, about 0.00044.
    const float expected = 0.3f * 0.4f * 1.412f;
    EXPECT_NEAR(probe.peak(0, settled), expected, 2e-3 * expected + 1e-4);
    // The right side must be exactly silent, since only linksL was set.
    EXPECT_EQ(probe.peak(1, settled), 0.0f);
    const auto left = probe.channel(0);
    int crossings = 0;
    // Counts sign changes after the settled frames; a sine crosses zero twice per period, so
    // crossings divided by seconds and by 2 gives the frequency, which must be within 10 Hz of
    // 440.
    for (size_t f = settled + 1; f < left.size(); ++f)
        crossings += (left[f - 1] < 0) != (left[f] < 0);
    EXPECT_NEAR(crossings / (double(left.size() - settled) / machine->sampleRate()) / 2, 440.0, 10.0);
}
