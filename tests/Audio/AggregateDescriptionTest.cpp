/*
 * Checks the JSON descriptions AudioSystem builds for its kinds of aggregate device, and the form
 * of the UIDs and names it gives them. Each description is compared whole with an expected object,
 * so an added, dropped or renamed key fails its case. The UID tests check prefixes and lengths
 * rather than exact text, because the last part of each public UID is drawn fresh at every call.
 */
#include <gtest/gtest.h>

#include <set>

#include "Audio/AudioSystem.h"

using nlohmann::json;

namespace {

const Uuid tapA = *Uuid::parse("11111111-2222-4333-8444-555555555555");
// Parsed from lower-case text, yet expected below as AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE, so the
// descriptions write a tap's UUID in upper case.
const Uuid tapB = *Uuid::parse("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");

// One subdevice or tap entry: its uid and its drift flag. Clock and tap entries are expected with
// drift true; only the passthrough's sink has it false.
json entry(const std::string& uid, bool drift)
{
    return { { "uid", uid }, { "drift", drift } };
}

}

TEST(AggregateDescription, FourKinds)
{
    const json tapEntries = json::array({ entry("11111111-2222-4333-8444-555555555555", true),
        entry("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE", true) });
    struct Case {
        const char* kind;
        json actual;
        json expected;
    };
    // The expected objects show the rules. Only the mixer and monitor are private, and the mixer
    // takes a fixed name instead of a given one. Each kind names its clock device as both master
    // and clock, never stacks, and lists that device as its only subdevice. All but passthrough
    // carry tapautostart. A taps list is left out when there are no taps, except for the monitor,
    // which keeps an empty one.
    const Case cases[] = {
        { "public tap aggregate",
            AudioSystem::tapAggregateDescription("Meeting", "Quilder-1-2", "clock-uid", { tapA, tapB }),
            { { "name", "Meeting" }, { "uid", "Quilder-1-2" }, { "private", false }, { "stacked", false },
                { "master", "clock-uid" }, { "clock", "clock-uid" },
                { "subdevices", json::array({ entry("clock-uid", true) }) }, { "taps", tapEntries },
                { "tapautostart", true } } },
        { "public tap aggregate without taps",
            AudioSystem::tapAggregateDescription("Meeting", "u", "clock-uid", {}),
            { { "name", "Meeting" }, { "uid", "u" }, { "private", false }, { "stacked", false },
                { "master", "clock-uid" }, { "clock", "clock-uid" },
                { "subdevices", json::array({ entry("clock-uid", true) }) }, { "tapautostart", true } } },
        { "passthrough", AudioSystem::passthroughAggregateDescription("Meeting", "u", "sink"),
            { { "name", "Meeting" }, { "uid", "u" }, { "private", false }, { "stacked", false },
                { "master", "sink" }, { "clock", "sink" },
                { "subdevices", json::array({ entry("sink", false) }) } } },
        { "mixer", AudioSystem::mixerAggregateDescription("Quilder-Mix-x", "sink", { tapB }),
            { { "name", "Tavrine Mixer" }, { "uid", "Quilder-Mix-x" }, { "private", true },
                { "stacked", false }, { "master", "sink" }, { "clock", "sink" },
                { "subdevices", json::array({ entry("sink", true) }) },
                { "taps", json::array({ entry("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE", true) }) },
                { "tapautostart", true } } },
        { "mixer without taps", AudioSystem::mixerAggregateDescription("m", "sink", {}),
            { { "name", "Tavrine Mixer" }, { "uid", "m" }, { "private", true }, { "stacked", false },
                { "master", "sink" }, { "clock", "sink" },
                { "subdevices", json::array({ entry("sink", true) }) }, { "tapautostart", true } } },
        { "monitor without taps keeps an empty list",
            AudioSystem::monitorAggregateDescription("Tavrine Monitor", "Quilder-Mon-x", "out", {}),
            { { "name", "Tavrine Monitor" }, { "uid", "Quilder-Mon-x" }, { "private", true },
                { "stacked", false }, { "master", "out" }, { "clock", "out" },
                { "subdevices", json::array({ entry("out", true) }) }, { "taps", json::array() },
                { "tapautostart", true } } },
    };
    // The failure message dumps the actual object so that the differing key can be found by eye.
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.kind << "\n" << c.actual.dump(2);
}

// The seed's first eight characters go between the prefix and a six-character suffix. The
// 36-character seed below gives the prefix, 0F3A9C12, a dash and six more characters.
TEST(AggregateNames, UidForms)
{
    const std::string seed = "0F3A9C12-7777-4888-8999-AAAAAAAAAAAA";
    const auto pub = AudioSystem::publicAggregateUID(seed);
    EXPECT_TRUE(pub.starts_with("Quilder-0F3A9C12-")) << pub;
    EXPECT_EQ(pub.size(), std::string("Quilder-0F3A9C12-").size() + 6);
    const auto mix = AudioSystem::mixerAggregateUID(seed);
    EXPECT_TRUE(mix.starts_with("Quilder-Mix-0F3A9C12-")) << mix;
    EXPECT_EQ(mix.size(), std::string("Quilder-Mix-0F3A9C12-").size() + 6);

    // A short seed is used whole.
    const auto shortSeed = AudioSystem::publicAggregateUID("abc");
    EXPECT_TRUE(shortSeed.starts_with("Quilder-abc-")) << shortSeed;
    EXPECT_EQ(shortSeed.size(), std::string("Quilder-abc-").size() + 6);
    // seed8 counts characters, not bytes: from ten CJK characters it keeps eight, so no multi-byte
    // character is split. An empty seed gives an empty result.
    EXPECT_EQ(AudioSystem::seed8(""), "");
    EXPECT_EQ(AudioSystem::seed8("设备一二三四五六七八"), "设备一二三四五六");

    // The monitor UID is not drawn fresh. It is built from the tap UUID's upper-case text, here
    // its first ten characters.
    EXPECT_EQ(AudioSystem::monitorAggregateUID(tapB), "Quilder-Mon-AAAAAAAA-B");
    // tapName joins a fixed word, the aggregate's name and the process identifier with spaced
    // middle dots.
    EXPECT_EQ(AudioSystem::tapName("会议", "__system_global__"), "Tavrine · 会议 · __system_global__");
}

TEST(AggregateNames, EveryStartDrawsAFreshSuffix)
{
    std::set<std::string> uids;
    for (int i = 0; i < 20; ++i)
        uids.insert(AudioSystem::publicAggregateUID("seed"));
    // More than fifteen distinct UIDs out of twenty allows a few collisions in a short suffix but
    // fails a fixed one. Each suffix character must be a digit or an upper-case hex letter.
    EXPECT_GT(uids.size(), 15u);
    for (const auto& uid : uids)
        for (char c : uid.substr(std::string("Quilder-seed-").size()))
            EXPECT_TRUE(
                std::isxdigit(static_cast<unsigned char>(c)) && !std::islower(static_cast<unsigned char>(c)))
                << uid;
}
