/*
 * Checks how ModelJson::decodeConfigs and ModelJson::decodePresets read JSON text and how
 * ReferenceClock converts stored dates. Each config case is wrapped in a one-element array by
 * readOne, decoded, and handed to that case's check lambda. Config reading is lenient: a key that
 * is missing or null takes its default, and older flat sourceKeys lists become one pair. Volume
 * and gains are clamped into 0…1. A table of malformed objects shows that any value of the wrong
 * type rejects the whole array. Presets must carry all four of their own keys, but their devices
 * are read by the lenient config rules.
 */
#include "Model/ModelJson.h"

#include <gtest/gtest.h>

#include <functional>

using Keys = std::vector<std::string>;
using Links = std::vector<ChannelLink>;

namespace {

// Both ids are written in upper case, and the checks compare against c.id.string(), so a decoded
// id must print upper case; the lower-case case below relies on this.
const std::string kId = "6A1F3C2E-9B7D-4E21-8C44-2F1D0B9E7A10";
const std::string kOtherId = "0B2C4D6E-8F10-4A12-9B14-C16D18E20F22";

// Reads a file holding the one config object given.
VirtualDeviceConfig readOne(const std::string& object)
{
    // decodeConfigs reads a whole file, which is a JSON array, hence the brackets. A failed decode
    // (an empty optional) or a count other than one throws, so the case loop reports it instead of
    // dereferencing.
    const auto configs = ModelJson::decodeConfigs("[" + object + "]");
    if (!configs || configs->size() != 1)
        throw std::runtime_error("not readable: " + object);
    return configs->front();
}

// Checks every field except id, pairs and sources against the defaults, for inputs that gave none
// of them.
void expectDefaultsBesidesPairs(const VirtualDeviceConfig& c)
{
    EXPECT_EQ(c.name, "Tavrine 虚拟设备");
    EXPECT_EQ(c.clockDeviceUID, "");
    EXPECT_FALSE(c.muteSources);
    EXPECT_TRUE(c.enabled);
    EXPECT_TRUE(c.monitors.empty());
    EXPECT_EQ(c.volume, 0.4);
    EXPECT_TRUE(c.disabledSources.empty());
    EXPECT_EQ(c.sinkUID, "");
    EXPECT_TRUE(c.sourceGains.empty());
}

// This is the default routing: one pair that takes channel 0 of the system-global key on the left
// and channel 1 on the right. Unlike a default-constructed config, whose sources list is empty, a
// decoded one lists that key in sources, because reading adds the keys that the pairs link.
void expectSystemPairOnly(const VirtualDeviceConfig& c)
{
    ASSERT_EQ(c.pairs.size(), 1u);
    EXPECT_EQ(c.pairs[0].linksL, (Links { { "__system_global__", 0 } }));
    EXPECT_EQ(c.pairs[0].linksR, (Links { { "__system_global__", 1 } }));
    EXPECT_EQ(c.sources, (Keys { "__system_global__" }));
}

// One table row: a name for SCOPED_TRACE, the object text, and the checks to run on the decoded
// config.
struct ReadCase {
    const char* name;
    std::string object;
    std::function<void(const VirtualDeviceConfig&)> check;
};

TEST(ModelJsonReadTest, ConfigObjects)
{
    const std::vector<ReadCase> cases = {
        { "no keys at all", "{}",
            [](const auto& c) {
                expectDefaultsBesidesPairs(c);
                expectSystemPairOnly(c);
            } },
        { "null counts as missing",
            R"({"id":null,"name":null,"pairs":null,"sources":null,"clockDeviceUID":null,"muteSources":null,
                "enabled":null,"volume":null,"disabledSources":null,"monitors":null,"sinkUID":null,
                "sourceGains":null,"sourceKeys":null})",
            [](const auto& c) {
                expectDefaultsBesidesPairs(c);
                expectSystemPairOnly(c);
            } },
        { "older flat key list", R"({"sourceKeys":["/Applications/A.app","input:mic"]})",
            [](const auto& c) {
                // Each older key becomes one link per side, channel 0 on the left and channel 1 on
                // the right, in listed order. The same list then fills sources.
                ASSERT_EQ(c.pairs.size(), 1u);
                EXPECT_EQ(c.pairs[0].linksL, (Links { { "/Applications/A.app", 0 }, { "input:mic", 0 } }));
                EXPECT_EQ(c.pairs[0].linksR, (Links { { "/Applications/A.app", 1 }, { "input:mic", 1 } }));
                EXPECT_EQ(c.sources, (Keys { "/Applications/A.app", "input:mic" }));
            } },
        { "sources then keys the pairs add",
            R"({"sources":["a"],"pairs":[{"linksL":[{"key":"a","channel":0}],"linksR":[{"key":"b","channel":1}]},
                {"linksL":[{"key":"b","channel":0},{"key":"c","channel":1}]}]})",
            [](const auto& c) {
                // The keys from sources come first, in their own order, and then the keys that
                // pairs link, pair by pair and left before right, each kept once. Here that is
                // "a", then "b" from pair 0 right (its repeat in pair 1 is skipped), then "c".
                EXPECT_EQ(c.sources, (Keys { "a", "b", "c" }));
            } },
        { "empty pairs list consults no older keys", R"({"pairs":[],"sourceKeys":["a"]})",
            [](const auto& c) {
                // A pairs key that is present but empty is taken as it is: no default pair is
                // added and there is no fallback to sourceKeys, so nothing is linked and sources
                // stays empty.
                EXPECT_TRUE(c.pairs.empty());
                EXPECT_TRUE(c.sources.empty());
            } },
        { "volume above range", R"({"volume":1.7})", [](const auto& c) { EXPECT_EQ(c.volume, 1.0); } },
        { "volume below range", R"({"volume":-0.2})", [](const auto& c) { EXPECT_EQ(c.volume, 0.0); } },
        { "integer volume", R"({"volume":1})", [](const auto& c) { EXPECT_EQ(c.volume, 1.0); } },
        { "gains are brought into 0…1", R"({"sourceGains":{"b":3.5,"a":-1,"c":0,"d":0.25,"e":1e308}})",
            [](const auto& c) {
                // Each gain is clamped on its own: 3.5 and 1e308 become 1, and -1 becomes 0. The
                // std::map orders the entries by key, whatever order the file used.
                EXPECT_EQ(c.sourceGains,
                    (std::map<std::string, double> {
                        { "a", 0 }, { "b", 1 }, { "c", 0 }, { "d", 0.25 }, { "e", 1 } }));
            } },
        { "every field",
            R"({"id":")" + kId + R"(","name":"会议","clockDeviceUID":"clk","muteSources":true,
                "enabled":false,"volume":0.25,"disabledSources":["d"],"sinkUID":"sink",
                "monitors":[{"id":")"
                + kOtherId
                + R"(","deviceUID":"spk","enabled":false,"volume":1.5,"leftSource":-1,"rightSource":3}],
                "pairs":[{},{}],"unknown":{"ignored":[1,2]}})",
            [](const auto& c) {
                // Monitor volume 1.5 and sides -1 and 3 come back unchanged, so monitor values are
                // not clamped on read. The unknown key and the two empty pairs do not make the
                // read fail.
                EXPECT_EQ(c.id.string(), kId);
                EXPECT_EQ(c.name, "会议");
                EXPECT_EQ(c.clockDeviceUID, "clk");
                EXPECT_TRUE(c.muteSources);
                EXPECT_FALSE(c.enabled);
                EXPECT_EQ(c.volume, 0.25);
                EXPECT_EQ(c.disabledSources, (Keys { "d" }));
                EXPECT_EQ(c.sinkUID, "sink");
                ASSERT_EQ(c.monitors.size(), 1u);
                EXPECT_EQ(
                    c.monitors[0], (MonitorConfig { *Uuid::parse(kOtherId), "spk", false, 1.5, -1, 3 }));
            } },
        { "lower-case ids are read", R"({"id":"6a1f3c2e-9b7d-4e21-8c44-2f1d0b9e7a10"})",
            [](const auto& c) { EXPECT_EQ(c.id.string(), kId); } },
        { "monitor with only an id", R"({"monitors":[{"id":")" + kOtherId + R"("}]})",
            [](const auto& c) {
                ASSERT_EQ(c.monitors.size(), 1u);
                // These are the monitor defaults for every key other than id: no device, enabled,
                // volume 1.0, left side 0, right side 1.
                EXPECT_EQ(c.monitors[0], (MonitorConfig { *Uuid::parse(kOtherId), "", true, 1.0, 0, 1 }));
            } },
        { "monitor without any key gets a fresh id", R"({"monitors":[{},{}]})",
            [](const auto& c) {
                ASSERT_EQ(c.monitors.size(), 2u);
                // A monitor without an id is given a new random one, so two such monitors never
                // share an id.
                EXPECT_NE(c.monitors[0].id, c.monitors[1].id);
            } },
        { "pair from older keys", R"({"pairs":[{"id":")" + kOtherId + R"(","sourceKeys":["a","b"]}]})",
            [](const auto& c) {
                ASSERT_EQ(c.pairs.size(), 1u);
                // Pair-level sourceKeys are converted the same way as config-level ones, and the
                // pair keeps the id given in the file.
                EXPECT_EQ(c.pairs[0].id.string(), kOtherId);
                EXPECT_EQ(c.pairs[0].linksL, (Links { { "a", 0 }, { "b", 0 } }));
                EXPECT_EQ(c.pairs[0].linksR, (Links { { "a", 1 }, { "b", 1 } }));
            } },
        { "pair with links ignores older keys",
            R"({"pairs":[{"sourceKeys":["a"],"linksR":[{"key":"z","channel":0}]}]})",
            [](const auto& c) {
                ASSERT_EQ(c.pairs.size(), 1u);
                // Once a pair has either links list, its sourceKeys are ignored and a missing side
                // becomes empty; "z" still reaches sources through the links.
                EXPECT_TRUE(c.pairs[0].linksL.empty());
                EXPECT_EQ(c.pairs[0].linksR, (Links { { "z", 0 } }));
                EXPECT_EQ(c.sources, (Keys { "z" }));
            } },
        { "pair without anything", R"({"pairs":[{}]})",
            [](const auto& c) {
                ASSERT_EQ(c.pairs.size(), 1u);
                // An empty pair stays empty on both sides; the system-global default applies only
                // to a config with no pairs key at all.
                EXPECT_TRUE(c.pairs[0].linksL.empty() && c.pairs[0].linksR.empty());
            } },
        { "integral channel written as a float", R"({"pairs":[{"linksL":[{"key":"a","channel":1.0}]}]})",
            [](const auto& c) {
                // A float channel is accepted only when it is integral, so 1.0 reads as 1; the
                // fractional case fails further down.
                EXPECT_EQ(c.pairs.at(0).linksL, (Links { { "a", 1 } }));
            } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Exceptions from readOne are turned into failures, so one unreadable case does not stop
        // the rest of the table.
        try {
            test.check(readOne(test.object));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(ModelJsonReadTest, ConfigWithoutIdGetsAFreshOneEachRead)
{
    // A missing id is generated on each decode, so two reads of the same text never give the same
    // id.
    EXPECT_NE(readOne("{}").id, readOne("{}").id);
}

TEST(ModelJsonReadTest, AnyWrongValueFailsTheWholeConfigFile)
{
    const std::string good = "{}";
    // Leniency applies only to missing or null values: a value of the wrong type fails the read. A
    // null inside a list fails, and so does a channel one past the largest 64-bit signed integer.
    // Older pair keys are type-checked even when links make them unused.
    const std::vector<std::pair<const char*, std::string>> cases = {
        { "volume as a string", R"({"volume":"0.5"})" },
        { "link without channel", R"({"pairs":[{"linksL":[{"key":"a"}]}]})" },
        { "link without key", R"({"pairs":[{"linksR":[{"channel":0}]}]})" },
        { "link channel null", R"({"pairs":[{"linksR":[{"key":"a","channel":null}]}]})" },
        { "fractional channel", R"({"pairs":[{"linksL":[{"key":"a","channel":1.5}]}]})" },
        { "channel beyond 64 bits", R"({"pairs":[{"linksL":[{"key":"a","channel":9223372036854775808}]}]})" },
        { "id not a UUID", R"({"id":"not-a-uuid"})" },
        { "id as a number", R"({"id":7})" },
        { "name as a number", R"({"name":5})" },
        { "enabled as a number", R"({"enabled":1})" },
        { "pairs as an object", R"({"pairs":{}})" },
        { "pair as a string", R"({"pairs":["a"]})" },
        { "links as an object", R"({"pairs":[{"linksL":{"key":"a","channel":0}}]})" },
        { "older pair keys of the wrong type beside links",
            R"({"pairs":[{"sourceKeys":"a","linksL":[{"key":"a","channel":0}]}]})" },
        { "older config keys of the wrong type", R"({"sourceKeys":[1]})" },
        { "null inside a key list", R"({"sources":["a",null]})" },
        { "gain as a string", R"({"sourceGains":{"a":"1"}})" },
        { "gains as a list", R"({"sourceGains":[1]})" },
        { "monitor volume as a bool", R"({"monitors":[{"volume":true}]})" },
        { "monitor side as a string", R"({"monitors":[{"leftSource":"0"}]})" },
        { "config as a list", R"([])" },
    };
    for (const auto& [name, bad] : cases) {
        SCOPED_TRACE(name);
        // The good config before it is not kept: nothing is half-read.
        EXPECT_FALSE(ModelJson::decodeConfigs("[" + good + "," + bad + "]"));
    }
    // Whole-text failures: empty text, a bare object instead of an array, an unclosed array,
    // trailing text, null, and a name holding a byte that is not valid UTF-8.
    for (const char* text : { "", "{}", "[", "[{}]x", "null", "[{\"name\":\"\xff\"}]" }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ModelJson::decodeConfigs(text));
    }
    // An empty array is a successful read of no configs, which is distinct from failure.
    EXPECT_EQ(ModelJson::decodeConfigs("[]"), std::vector<VirtualDeviceConfig> {});
}

TEST(ModelJsonReadTest, PresetsNeedEveryKey)
{
    const std::string devices = R"([{"name":"会议"},{}])";
    // Builds a one-preset array holding every key except skip, plus an unknown "extra" key that
    // must be tolerated. createdAt is pasted in as raw JSON, so callers can pass null or a quoted
    // string to test its type.
    const auto presetText = [&](const std::string& skip, const std::string& createdAt = "12.5") {
        std::string object = "{";
        if (skip != "id")
            object += R"("id":")" + kId + R"(",)";
        if (skip != "name")
            object += R"("name":"晚上",)";
        if (skip != "devices")
            object += R"("devices":)" + devices + ",";
        if (skip != "createdAt")
            object += R"("createdAt":)" + createdAt + ",";
        object += R"("extra":1})";
        return "[" + object + "]";
    };

    const auto presets = ModelJson::decodePresets(presetText(""));
    ASSERT_TRUE(presets);
    ASSERT_EQ(presets->size(), 1u);
    const auto& preset = presets->front();
    EXPECT_EQ(preset.id.string(), kId);
    EXPECT_EQ(preset.name, "晚上");
    ASSERT_EQ(preset.devices.size(), 2u);
    EXPECT_EQ(preset.devices[0].name, "会议");
    expectSystemPairOnly(preset.devices[1]); // devices read by the lenient config rules
    // createdAt is read as a floating count of seconds, so 12.5 survives exactly.
    EXPECT_EQ(preset.createdAt.time_since_epoch().count(), 12.5);

    // Leaving out any single preset key fails the whole file.
    for (const char* key : { "id", "name", "devices", "createdAt" }) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(ModelJson::decodePresets(presetText(key)));
    }
    // Unlike config fields, a null createdAt is not treated as missing and fails the read.
    EXPECT_FALSE(ModelJson::decodePresets(presetText("", "null")));
    EXPECT_FALSE(ModelJson::decodePresets(presetText("", "\"2026-01-01\"")));
    // A device of the wrong type inside a preset fails the whole preset file, even though presets
    // otherwise use the lenient config rules.
    EXPECT_FALSE(ModelJson::decodePresets(
        R"([{"id":")" + kId + R"(","name":"x","devices":[{"volume":"1"}],"createdAt":0}])"));
}

TEST(ModelJsonReadTest, DatesCountFrom2001InUtc)
{
    using namespace std::chrono;
    const Date date { ReferenceClock::duration { 794048707.25 } }; // 2026-03-01T09:05:07.25Z
    // to_sys moves a ReferenceClock date onto the system clock; the check compares whole
    // milliseconds so the .25 fraction is tested too.
    EXPECT_EQ(
        duration_cast<milliseconds>(ReferenceClock::to_sys(date).time_since_epoch()).count(), 1772355907250);
    // from_sys inverts to_sys exactly for this value.
    EXPECT_EQ(ReferenceClock::from_sys(ReferenceClock::to_sys(date)), date);
    // A zero Date is the reference clock's epoch.
    EXPECT_EQ(ReferenceClock::to_sys(Date {}), sys_days { year { 2001 } / 1 / 1 });
    // Far-out stored dates do not overflow the system clock.
    EXPECT_GT(ReferenceClock::to_sys(Date { ReferenceClock::duration { 1e300 } }), system_clock::now());
    // Likewise a hugely negative date lands before the given bound rather than wrapping past the
    // present.
    EXPECT_LT(ReferenceClock::to_sys(Date { ReferenceClock::duration { -1e300 } }),
        sys_days { year { 1900 } / 1 / 1 });
}

}
