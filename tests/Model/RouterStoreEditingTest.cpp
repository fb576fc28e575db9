// Editing a running device on the simulated machine: what the store keeps, what "config.json"
// holds afterwards and what the running engine was told.
#include "EditingFixture.h"

#include <cmath>

namespace {

// What an edit does to the running engine.
enum class Effect {
    // Checked by the loop as exactly one more start, an engine plan equal to plan() of the edited
    // config, and the device still running.
    restart, // saved, engine started again with the new plan
    // Checked as no new start, at least one more stop, the status off and no aggregate UID left.
    stop, // saved, engine stopped
    // Checked as neither a start nor a stop, with the aggregate UID still present; what value was
    // pushed is left to the case's check.
    live, // saved, engine kept running and told the new value
    // Checked as no start, stop, gain or monitor push, and config.json byte for byte as before the
    // edit.
    nothing, // nothing saved, engine untouched
};

using Action = std::function<void(RouterStore&, const Uuid&)>;

// One row of the table run by EachEditSavesAndRestartsOrPushesLive: prepare runs before the
// snapshots are taken, so only the edit is measured against effect.
struct EditCase {
    const char* name;
    Action prepare; // may be empty
    Action edit;
    Effect effect;
    // Optional; gets a copy of the config taken right after the edit, and the engine calls as they
    // stand after it, so it can look at the last value pushed.
    std::function<void(const VirtualDeviceConfig& after, const EngineCalls&)> check;
};

// The engine's view of a config's pairs: links of switched-off sources left out.
std::vector<PairSpec> plan(const VirtualDeviceConfig& c)
{
    // A link counts as on unless its source key appears in disabledSources; the lambda captures c
    // by reference and is used only inside this call.
    const auto on = [&](const ChannelLink& l) {
        return std::ranges::find(c.disabledSources, l.key) == c.disabledSources.end();
    };
    std::vector<PairSpec> pairs;
    for (const auto& p : c.pairs) {
        // Each pair keeps its id even when every link is filtered out, so a pair whose sources are
        // all off still appears with empty sides.
        PairSpec spec { p.id, {}, {} };
        // Left links come only from linksL and right links only from linksR; a link {tunes, 1} in
        // linksR becomes {tunes, 1} on the right unless tunes is disabled.
        for (const auto& l : p.linksL)
            if (on(l))
                spec.left.push_back({ l.key, int(l.channel) });
        for (const auto& l : p.linksR)
            if (on(l))
                spec.right.push_back({ l.key, int(l.channel) });
        pairs.push_back(spec);
    }
    // Compared whole with calls->pairs after a restarting edit, so pairs and links must be in the
    // same order as the engine's.
    return pairs;
}

// Turns a brace list into a vector so EXPECT_EQ can compare it with linksL or linksR; links({})
// gives an empty vector.
std::vector<ChannelLink> links(std::initializer_list<ChannelLink> list)
{
    return list;
}

// Reads the pair's position in the store's current config at call time; at() throws past the end,
// and the device must exist, since config(id)'s result is dereferenced directly.
Uuid pairAt(RouterStore& s, const Uuid& id, size_t index)
{
    return s.config(id)->pairs.at(index).id;
}
// Same lookup as pairAt, over monitors instead of pairs.
Uuid monitorAt(RouterStore& s, const Uuid& id, size_t index)
{
    return s.config(id)->monitors.at(index).id;
}

// Calls addPair count times; the store refuses pairs past its limit, so this does not promise
// count new pairs.
void addPairs(RouterStore& s, const Uuid& id, int count)
{
    for (int i = 0; i < count; ++i)
        s.addPair(id);
}

// Every case starts from a device named Tavrine whose only pair links SourceKey::systemGlobal
// channel 0 on the left and channel 1 on the right, as the checks below show.
const EditCase editCases[] = {
    { "rename trims the name and renames the device", {},
        [](RouterStore& s, const Uuid& id) { s.rename(id, " \t\u205F Studio Mix\u3000\u205F\n"); },
        Effect::restart,
        [](const VirtualDeviceConfig& c, const EngineCalls& e) {
            // ASCII and Unicode spaces are trimmed from both ends while the inner space is kept.
            EXPECT_EQ(c.name, "Studio Mix");
            // The restarted engine gets the trimmed name, not the one passed in.
            EXPECT_EQ(e.deviceName, "Studio Mix");
        } },
    { "rename to blanks changes nothing", {},
        [](RouterStore& s, const Uuid& id) { s.rename(id, " \n\u00A0"); }, Effect::nothing,
        [](const VirtualDeviceConfig& c, const EngineCalls&) { EXPECT_EQ(c.name, "Tavrine"); } },
    { "an unknown device id changes nothing", {},
        [](RouterStore& s, const Uuid&) {
            // Each call names a fresh random id that no device has, so all four must leave store,
            // file and engine alone.
            s.toggleEnabled(Uuid::random());
            s.addSource(Uuid::random(), tunes);
            s.setSourceGain(Uuid::random(), tunes, 0.5);
            s.addMonitor(Uuid::random(), speakers);
        },
        Effect::nothing, {} },
    { "switching a device off stops it", {}, [](RouterStore& s, const Uuid& id) { s.toggleEnabled(id); },
        Effect::stop, [](const VirtualDeviceConfig& c, const EngineCalls&) { EXPECT_FALSE(c.enabled); } },
    { "muting the tapped applications restarts with the flag", {},
        [](RouterStore& s, const Uuid& id) { s.setMuteSources(id, true); }, Effect::restart,
        [](const VirtualDeviceConfig& c, const EngineCalls& e) {
            // The flag is both stored and passed to the engine on restart.
            EXPECT_TRUE(c.muteSources);
            EXPECT_TRUE(e.muteSources);
        } },
    { "a new clock is passed on as given", {},
        [](RouterStore& s, const Uuid& id) { s.setClock(id, "USBAudioInterface:0001"); }, Effect::restart,
        [](const VirtualDeviceConfig& c, const EngineCalls& e) {
            // The clock UID is stored and handed on exactly as given.
            EXPECT_EQ(c.clockDeviceUID, "USBAudioInterface:0001");
            EXPECT_EQ(e.clock, "USBAudioInterface:0001");
        } },
    { "adding a source lists it and links it stereo into the first pair", {},
        [](RouterStore& s, const Uuid& id) { s.addSource(id, tunes); }, Effect::restart,
        [](const VirtualDeviceConfig& c, const EngineCalls&) {
            // The source is appended to sources and linked after the default system links, channel
            // 0 left and channel 1 right.
            EXPECT_EQ(c.sources, std::vector<std::string> { tunes });
            EXPECT_EQ(c.pairs[0].linksL, links({ { SourceKey::systemGlobal, 0 }, { tunes, 0 } }));
            EXPECT_EQ(c.pairs[0].linksR, links({ { SourceKey::systemGlobal, 1 }, { tunes, 1 } }));
        } },
    { "adding a source leaves a side that already takes it alone",
        [](RouterStore& s, const Uuid& id) { s.toggleLink(id, pairAt(s, id, 0), 0, tunes, 1); },
        [](RouterStore& s, const Uuid& id) { s.addSource(id, tunes); }, Effect::restart,
        [](const VirtualDeviceConfig& c, const EngineCalls&) {
            // Prepare put {tunes, 1} on the left, so addSource leaves the left as is and only
            // appends {tunes, 1} on the right.
            EXPECT_EQ(c.pairs[0].linksL, links({ { SourceKey::systemGlobal, 0 }, { tunes, 1 } }));
            EXPECT_EQ(c.pairs[0].linksR, links({ { SourceKey::systemGlobal, 1 }, { tunes, 1 } }));
        } },
    { "a source added into the second pair is linked there only",
        [](RouterStore& s, const Uuid& id) { s.addPair(id); },
        [](RouterStore& s, const Uuid& id) { s.addSourceToPair(id, pairAt(s, id, 1), tunes); },
        Effect::restart,
        [](const VirtualDeviceConfig& c, const EngineCalls& e) {
            // Listed on the device as a whole, yet pair 0 keeps only its default system links.
            EXPECT_EQ(c.sources, std::vector<std::string> { tunes });
            EXPECT_EQ(c.pairs[0].linksL, links({ { SourceKey::systemGlobal, 0 } }));
            EXPECT_EQ(c.pairs[0].linksR, links({ { SourceKey::systemGlobal, 1 } }));
            // Pair 1 came from addPair with the default wiring, and tunes is appended to it in
            // stereo.
            EXPECT_EQ(c.pairs[1].linksL, links({ { SourceKey::systemGlobal, 0 }, { tunes, 0 } }));
            EXPECT_EQ(c.pairs[1].linksR, links({ { SourceKey::systemGlobal, 1 }, { tunes, 1 } }));
            // The plan handed to the engine ends pair 1's right side with the new link.
            EXPECT_EQ(e.pairs[1].right.back(), (LinkSpec { tunes, 1 }));
        } },
    { "a source added into a pair that takes one of its channels gets the stereo links",
        [](RouterStore& s, const Uuid& id) { s.toggleLink(id, pairAt(s, id, 0), 0, tunes, 1); },
        [](RouterStore& s, const Uuid& id) { s.addSourceToPair(id, pairAt(s, id, 0), tunes); },
        Effect::restart,
        [](const VirtualDeviceConfig& c, const EngineCalls&) {
            EXPECT_EQ(c.sources, std::vector<std::string> { tunes });
            // Unlike addSource, addSourceToPair still appends {tunes, 0} on the left even though
            // the left already held {tunes, 1} from prepare.
            EXPECT_EQ(c.pairs[0].linksL, links({ { SourceKey::systemGlobal, 0 }, { tunes, 1 }, { tunes, 0 } }));
            EXPECT_EQ(c.pairs[0].linksR, links({ { SourceKey::systemGlobal, 1 }, { tunes, 1 } }));
        } },
    { "a source added into a missing pair is only listed", {},
        [](RouterStore& s, const Uuid& id) { s.addSourceToPair(id, Uuid::random(), tunes); },
        Effect::restart,
        [](const VirtualDeviceConfig& c, const EngineCalls&) {
            // With no pair of that id the source is still listed and the device restarts, but no
            // side links it.
            EXPECT_EQ(c.sources, std::vector<std::string> { tunes });
            EXPECT_FALSE(c.isLinked(tunes));
        } },
    { "removing a source drops its links, gain and disabled mark",
        [](RouterStore& s, const Uuid& id) {
            // Prepare leaves a trace of tunes everywhere: the list, both pairs (the second is
            // added after tunes is linked), a gain and a disabled mark.
            s.addSource(id, tunes);
            s.addPair(id);
            s.setSourceGain(id, tunes, 0.3);
            s.toggleSourceEnabled(id, tunes);
        },
        [](RouterStore& s, const Uuid& id) { s.removeSource(id, tunes); }, Effect::restart,
        [](const VirtualDeviceConfig& c, const EngineCalls&) {
            // All four traces go, in both pairs.
            EXPECT_TRUE(c.sources.empty());
            EXPECT_TRUE(c.disabledSources.empty());
            EXPECT_FALSE(c.sourceGains.contains(tunes));
            EXPECT_FALSE(c.isLinked(tunes));
            // Removing a source never removes pairs: both stay.
            EXPECT_EQ(c.pairs.size(), 2u);
        } },
    { "a switched-off source stays listed but leaves the plan",
        [](RouterStore& s, const Uuid& id) { s.addSource(id, tunes); },
        [](RouterStore& s, const Uuid& id) { s.toggleSourceEnabled(id, tunes); }, Effect::restart,
        [](const VirtualDeviceConfig& c, const EngineCalls& e) {
            // The source stays disabled and linked in the config.
            EXPECT_EQ(c.disabledSources, std::vector<std::string> { tunes });
            EXPECT_TRUE(c.isLinked(tunes));
            // The engine plan leaves it out, so pair 0 carries only the system key.
            EXPECT_EQ(e.pairs[0].sourceKeys(), std::vector<std::string> { SourceKey::systemGlobal });
        } },
    { "a source listed twice as disabled stays disabled after one toggle",
        [](RouterStore& s, const Uuid& id) {
            s.toggleSourceEnabled(id, tunes);
            s.toggleSourceEnabled(id, chatter);
            s.toggleSourceEnabled(id, tunes); // enabled again
            s.toggleSourceEnabled(id, tunes);
            s.toggleSourceEnabled(id, chatter); // enabled again
            s.toggleSourceEnabled(id, tunes);
        },
        [](RouterStore& s, const Uuid& id) { s.toggleSourceEnabled(id, tunes); }, Effect::restart,
        [](const VirtualDeviceConfig& c, const EngineCalls&) {
            // After the edit tunes appears exactly once in disabledSources and chatter not at all.
            EXPECT_EQ(c.disabledSources, std::vector<std::string> { tunes });
        } },
    { "toggling a whole source on a pair removes any link of it first",
        [](RouterStore& s, const Uuid& id) { s.toggleLink(id, pairAt(s, id, 0), 0, tunes, 1); },
        [](RouterStore& s, const Uuid& id) { s.toggleSource(id, pairAt(s, id, 0), tunes); }, Effect::restart,
        [](const VirtualDeviceConfig& c, const EngineCalls&) { EXPECT_FALSE(c.isLinked(tunes)); } },
    { "toggling a whole source links both of its channels", {},
        [](RouterStore& s, const Uuid& id) { s.toggleSource(id, pairAt(s, id, 0), chatter); },
        Effect::restart,
        [](const VirtualDeviceConfig& c, const EngineCalls& e) {
            // With no earlier link, toggleSource appends channel 0 on the left and channel 1 on
            // the right.
            EXPECT_EQ(c.pairs[0].linksL.back(), (ChannelLink { chatter, 0 }));
            EXPECT_EQ(c.pairs[0].linksR.back(), (ChannelLink { chatter, 1 }));
            // The engine plan ends pair 0's right side with that link.
            EXPECT_EQ(e.pairs[0].right.back(), (LinkSpec { chatter, 1 }));
        } },
    { "one wire toggled twice leaves the side as it was",
        [](RouterStore& s, const Uuid& id) { s.toggleLink(id, pairAt(s, id, 0), 1, tunes, 0); },
        [](RouterStore& s, const Uuid& id) { s.toggleLink(id, pairAt(s, id, 0), 1, tunes, 0); },
        Effect::restart,
        [](const VirtualDeviceConfig& c, const EngineCalls&) {
            // The first toggle appended {tunes, 0} to the right side; the second takes it off
            // again, leaving the default link.
            EXPECT_EQ(c.pairs[0].linksR, links({ { SourceKey::systemGlobal, 1 } }));
        } },
    { "a wire moved to a missing pair is gone everywhere", {},
        [](RouterStore& s, const Uuid& id) {
            // The link leaves pair 0's left side, and with no pair of that random id to receive
            // it, it is gone from the config and the plan.
            s.moveSourceLink(id, SourceKey::systemGlobal, 0, Uuid::random(), 1);
        },
        Effect::restart,
        [](const VirtualDeviceConfig& c, const EngineCalls& e) {
            EXPECT_TRUE(c.pairs[0].linksL.empty());
            EXPECT_TRUE(e.pairs[0].left.empty());
        } },
    { "a wire moved to another pair's side", [](RouterStore& s, const Uuid& id) { s.addPair(id); },
        [](RouterStore& s, const Uuid& id) {
            // Pair 1 started as a copy of pair 0, so {systemGlobal, 1} sits on both right sides
            // before the move.
            s.moveSourceLink(id, SourceKey::systemGlobal, 1, pairAt(s, id, 1), 0);
        },
        Effect::restart,
        [](const VirtualDeviceConfig& c, const EngineCalls&) {
            // The moved link leaves every pair's right side, the copy in pair 1 included, and is
            // appended to pair 1's left side.
            EXPECT_EQ(c.pairs[0].linksR, links({}));
            EXPECT_EQ(c.pairs[1].linksR, links({}));
            EXPECT_EQ(
                c.pairs[1].linksL, links({ { SourceKey::systemGlobal, 0 }, { SourceKey::systemGlobal, 1 } }));
        } },
    { "clearing the right side empties only it", {},
        [](RouterStore& s, const Uuid& id) { s.clearChannel(id, pairAt(s, id, 0), 7); }, Effect::restart,
        [](const VirtualDeviceConfig& c, const EngineCalls&) {
            // Only the right side is emptied; the left keeps its single default link.
            EXPECT_TRUE(c.pairs[0].linksR.empty());
            EXPECT_EQ(c.pairs[0].linksL.size(), 1u);
        } },
    { "a new pair is wired like the last one",
        [](RouterStore& s, const Uuid& id) { s.toggleSource(id, pairAt(s, id, 0), tunes); },
        [](RouterStore& s, const Uuid& id) { s.addPair(id); }, Effect::restart,
        [](const VirtualDeviceConfig& c, const EngineCalls& e) {
            // The new pair gets its own id but copies the last pair's links, tunes included, and
            // the restart hands both pairs to the engine.
            ASSERT_EQ(c.pairs.size(), 2u);
            EXPECT_NE(c.pairs[1].id, c.pairs[0].id);
            EXPECT_EQ(c.pairs[1].linksL, c.pairs[0].linksL);
            EXPECT_EQ(c.pairs[1].linksR, c.pairs[0].linksR);
            EXPECT_EQ(e.pairs.size(), 2u);
        } },
    { "a device without pairs gets one fed by the whole system",
        [](RouterStore& s, const Uuid& id) { s.removePair(id, pairAt(s, id, 0)); },
        [](RouterStore& s, const Uuid& id) { s.addPair(id); }, Effect::restart,
        [](const VirtualDeviceConfig& c, const EngineCalls&) {
            // With the only pair removed there is nothing to copy, so the new pair falls back to
            // system channel 0 left and 1 right.
            ASSERT_EQ(c.pairs.size(), 1u);
            EXPECT_EQ(c.pairs[0].linksL, links({ { SourceKey::systemGlobal, 0 } }));
            EXPECT_EQ(c.pairs[0].linksR, links({ { SourceKey::systemGlobal, 1 } }));
        } },
    { "at the pair limit a new pair is refused but the device still restarts",
        [](RouterStore& s, const Uuid& id) { addPairs(s, id, 3); },
        [](RouterStore& s, const Uuid& id) { s.addPair(id); }, Effect::restart,
        [](const VirtualDeviceConfig& c, const EngineCalls& e) {
            // Prepare brought the device to four pairs; the fifth is refused, yet Effect::restart
            // still demands one more start.
            EXPECT_EQ(c.pairs.size(), 4u);
            EXPECT_EQ(e.pairs.size(), 4u);
        } },
    { "removing the first of three pairs silences monitor sides beyond the rest",
        [](RouterStore& s, const Uuid& id) {
            // Three pairs in all; monitor 0 is pointed at sources 4 and 5, monitor 1 at 2 and 3.
            addPairs(s, id, 2);
            s.addMonitor(id, speakers);
            s.addMonitor(id, "USBAudioInterface:0001");
            s.setMonitorSource(id, monitorAt(s, id, 0), 0, 4);
            s.setMonitorSource(id, monitorAt(s, id, 0), 1, 5);
            s.setMonitorSource(id, monitorAt(s, id, 1), 0, 2);
            s.setMonitorSource(id, monitorAt(s, id, 1), 1, 3);
        },
        [](RouterStore& s, const Uuid& id) { s.removePair(id, pairAt(s, id, 0)); }, Effect::restart,
        [](const VirtualDeviceConfig& c, const EngineCalls&) {
            // With two pairs left, sources 4 and 5 lie beyond their channels and become -1, while
            // monitor 1 keeps 2 and 3 as stored.
            EXPECT_EQ(c.pairs.size(), 2u);
            EXPECT_EQ(c.monitors[0].leftSource, -1);
            EXPECT_EQ(c.monitors[0].rightSource, -1);
            EXPECT_EQ(c.monitors[1].leftSource, 2);
            EXPECT_EQ(c.monitors[1].rightSource, 3);
        } },
    { "a gain is clamped and pushed to the running engine", {},
        [](RouterStore& s, const Uuid& id) { s.setSourceGain(id, tunes, 1.3); }, Effect::live,
        [](const VirtualDeviceConfig& c, const EngineCalls& e) {
            // 1.3 is clamped to 1.0, and that same clamped value is the last gain pushed to the
            // running engine.
            EXPECT_EQ(c.sourceGains.at(tunes), 1.0);
            ASSERT_FALSE(e.gains.empty());
            EXPECT_EQ(e.gains.back(), std::make_pair(tunes, 1.0));
        } },
    { "a gain that is not a number is silence", {},
        [](RouterStore& s, const Uuid& id) { s.setSourceGain(id, tunes, std::nan("")); }, Effect::live,
        [](const VirtualDeviceConfig& c, const EngineCalls& e) {
            // NaN is stored and pushed as 0.0.
            EXPECT_EQ(c.sourceGains.at(tunes), 0.0);
            EXPECT_EQ(e.gains.back(), std::make_pair(tunes, 0.0));
        } },
    { "the device volume is pushed to the running mixer", {},
        [](RouterStore& s, const Uuid& id) { s.setDeviceVolume(id, 0.25); }, Effect::live,
        [](const VirtualDeviceConfig& c, const EngineCalls& e) {
            // The volume is stored and is also the last volume pushed, with no restart.
            EXPECT_EQ(c.volume, 0.25);
            EXPECT_EQ(e.volumes.back(), 0.25);
        } },
    { "a monitor is added once per output device and handed to the engine", {},
        [](RouterStore& s, const Uuid& id) {
            // The second call names the same output device.
            s.addMonitor(id, speakers);
            s.addMonitor(id, speakers);
        },
        Effect::live,
        [](const VirtualDeviceConfig& c, const EngineCalls& e) {
            // The config keeps only one monitor for that device.
            ASSERT_EQ(c.monitors.size(), 1u);
            // A new monitor starts at volume 1.0, left on source 0 and right on source 1.
            EXPECT_EQ(c.monitors[0].volume, 1.0);
            EXPECT_EQ(c.monitors[0].leftSource, 0);
            EXPECT_EQ(c.monitors[0].rightSource, 1);
            // Both calls pushed a list; the duplicate's push equals the one before it, so the last
            // two entries match.
            ASSERT_GE(e.monitors.size(), 2u);
            EXPECT_EQ(e.monitors.back(), e.monitors[e.monitors.size() - 2]);
            ASSERT_EQ(e.monitors.back().size(), 1u);
            EXPECT_EQ(e.monitors.back()[0].deviceUID, speakers);
        } },
    { "a monitor volume above what monitors play is kept at the top of the range",
        [](RouterStore& s, const Uuid& id) { s.addMonitor(id, speakers); },
        [](RouterStore& s, const Uuid& id) { s.setMonitorVolume(id, monitorAt(s, id, 0), 40.0); },
        Effect::live,
        [](const VirtualDeviceConfig& c, const EngineCalls& e) {
            // 40.0 is held at 2.0, stored as a double and handed to the engine as a float.
            EXPECT_EQ(c.monitors[0].volume, 2.0);
            EXPECT_EQ(e.monitors.back().at(0).volume, 2.0f);
        } },
    { "a monitor side moves to the other channel of its pair",
        [](RouterStore& s, const Uuid& id) { s.addMonitor(id, speakers); },
        [](RouterStore& s, const Uuid& id) { s.setMonitorSource(id, monitorAt(s, id, 0), 1, 0); },
        Effect::live,
        [](const VirtualDeviceConfig& c, const EngineCalls& e) {
            // Side 1 is the right side, now taking channel 0, the same as the left.
            EXPECT_EQ(c.monitors[0].rightSource, 0);
            EXPECT_EQ(e.monitors.back().at(0).rightSource, 0);
        } },
    { "a monitor switched off leaves the engine's list",
        [](RouterStore& s, const Uuid& id) { s.addMonitor(id, speakers); },
        [](RouterStore& s, const Uuid& id) { s.toggleMonitor(id, monitorAt(s, id, 0)); }, Effect::live,
        [](const VirtualDeviceConfig& c, const EngineCalls& e) {
            // The monitor stays in the config, disabled, while the engine's latest list leaves it
            // out and so is empty.
            EXPECT_FALSE(c.monitors[0].enabled);
            EXPECT_TRUE(e.monitors.back().empty());
        } },
    { "a removed monitor is gone from config and engine",
        [](RouterStore& s, const Uuid& id) { s.addMonitor(id, speakers); },
        [](RouterStore& s, const Uuid& id) { s.removeMonitor(id, monitorAt(s, id, 0)); }, Effect::live,
        [](const VirtualDeviceConfig& c, const EngineCalls& e) {
            // Removal empties both the config's monitors and the engine's latest list.
            EXPECT_TRUE(c.monitors.empty());
            EXPECT_TRUE(e.monitors.back().empty());
        } },
};

using RouterStoreEditingTest = EditingFixture;

}

TEST_F(RouterStoreEditingTest, EachEditSavesAndRestartsOrPushesLive)
{
    // The cases rely on each call to started() giving a fresh device: the blank-rename case
    // expects the name Tavrine after the first case renamed it.
    for (const auto& c : editCases) {
        // Labels every failure with the name of the case that produced it.
        SCOPED_TRACE(c.name);
        // A 16-channel loopback sink: mixer mode with room for four pairs and monitors.
        auto& s = started("blackhole-16ch");
        const Uuid id = s.configs().front().id;
        ASSERT_EQ(s.statuses().at(id), DeviceStatus::running());
        if (c.prepare)
            c.prepare(s, id);

        // Snapshots are taken after prepare, so the engine calls and file changes that prepare
        // made are not counted against the edit.
        const EngineCalls before = *calls;
        const std::string fileBefore = configFile();
        c.edit(s, id);
        // A copy, so the check sees the config as the edit left it.
        const auto after = *s.config(id);

        // Holds for every effect, nothing included: the JSON on disk must match the store's state.
        EXPECT_EQ(savedJson(), storeJson());
        switch (c.effect) {
        case Effect::restart:
            EXPECT_EQ(calls->starts, before.starts + 1);
            // The engine must have been given exactly the edited config's pairs, minus
            // switched-off sources.
            EXPECT_EQ(calls->pairs, plan(after));
            EXPECT_EQ(s.statuses().at(id), DeviceStatus::running());
            break;
        case Effect::stop:
            EXPECT_EQ(calls->starts, before.starts);
            EXPECT_GT(calls->stops, before.stops);
            EXPECT_EQ(s.statuses().at(id), DeviceStatus::off());
            // A stopped device has no aggregate UID left.
            EXPECT_FALSE(s.aggregateUID(id));
            break;
        case Effect::live:
            EXPECT_EQ(calls->starts, before.starts);
            EXPECT_EQ(calls->stops, before.stops);
            // A live edit keeps the aggregate UID.
            EXPECT_TRUE(s.aggregateUID(id));
            break;
        case Effect::nothing:
            EXPECT_EQ(calls->starts, before.starts);
            EXPECT_EQ(calls->stops, before.stops);
            // The engine must not have been told anything new: gains and monitor lists stay as
            // they were.
            EXPECT_EQ(calls->gains, before.gains);
            EXPECT_EQ(calls->monitors, before.monitors);
            EXPECT_EQ(configFile(), fileBefore);
            break;
        }
        // The case's own check runs last, with the engine calls as they stand after the edit.
        if (c.check)
            c.check(after, *calls);
    }
}

// A view may pass an id (or a key) that lives in the very list the edit replaces.
TEST_F(RouterStoreEditingTest, EditsMayNameTheDeviceStraightFromThePublishedList)
{
    auto& s = started("blackhole-16ch");
    // Each argument is read straight from configs(), the list the call itself republishes.
    s.addSource(s.configs().front().id, tunes);
    s.setSourceGain(s.configs().front().id, s.configs().front().sources.front(), 0.5);
    s.setDeviceVolume(s.configs().front().id, 0.7);
    s.addMonitor(s.configs().front().id, speakers);
    s.setMonitorVolume(s.configs().front().id, s.configs().front().monitors.front().id, 0.3);
    // Taken after the last edit, so it reads the list as all five calls left it.
    const auto& edited = s.configs().front();
    EXPECT_EQ(edited.sourceGains.at(tunes), 0.5);
    EXPECT_EQ(edited.volume, 0.7);
    // Compared as floats, so 0.3 need only match at float precision.
    EXPECT_FLOAT_EQ(float(edited.monitors.front().volume), 0.3f);

    // The split leaves three configs, the first of them switched off.
    s.splitBySource(s.configs().front().id);
    ASSERT_EQ(s.configs().size(), 3u);
    EXPECT_FALSE(s.configs().front().enabled);
    s.deleteDevice(s.configs().front().id);
    ASSERT_EQ(s.configs().size(), 2u);
    // Deleting the first device by an id read from the list leaves two, and the selection moves to
    // the last one.
    EXPECT_EQ(s.selectedID(), s.configs().back().id);
}
