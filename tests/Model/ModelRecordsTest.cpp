/*
 * Checks the plain model records. ChannelPair is checked for how it builds links from keys and
 * lists its keys, and VirtualDeviceConfig for its defaults and key queries. The remaining checks
 * cover the text of Preset::summary, the labels and equality of DeviceStatus, and whether hashing
 * of ChannelLink and SourceOption agrees with equality. pairOf builds a pair from two link lists
 * on top of a default-constructed ChannelPair.
 */
#include "Model/DeviceRuntime.h"
#include "Model/DeviceStatus.h"
#include "Model/Preset.h"
#include "Model/SourceOption.h"
#include "Model/VirtualDeviceConfig.h"

#include <gtest/gtest.h>

#include <unordered_set>

using Keys = std::vector<std::string>;

namespace {

ChannelPair pairOf(std::vector<ChannelLink> left, std::vector<ChannelLink> right)
{
    ChannelPair pair;
    pair.linksL = std::move(left);
    pair.linksR = std::move(right);
    return pair;
}

TEST(ChannelPairTest, FromSourceKeysFeedsLeftFromLeftAndRightFromRight)
{
    // Each key gives one link per side, channel 0 on the left and channel 1 on the right.
    const auto pair = ChannelPair::fromSourceKeys({ "a", "b" });
    EXPECT_EQ(pair.linksL, (std::vector<ChannelLink> { { "a", 0 }, { "b", 0 } }));
    EXPECT_EQ(pair.linksR, (std::vector<ChannelLink> { { "a", 1 }, { "b", 1 } }));
    // Every call draws a new pair id, even for the same keys.
    EXPECT_NE(pair.id, ChannelPair::fromSourceKeys({ "a", "b" }).id);
}

TEST(ChannelPairTest, SourceKeysAreLeftThenRightEachOnce)
{
    const auto pair = pairOf({ { "b", 0 }, { "a", 1 }, { "b", 1 } }, { { "c", 0 }, { "a", 0 } });
    // sourceKeys walks the left links and then the right links, keeping the first sight of each
    // key: b, a, (b again), c, (a again) gives b, a, c.
    EXPECT_EQ(pair.sourceKeys(), (Keys { "b", "a", "c" }));
}

TEST(VirtualDeviceConfigTest, DefaultsRouteTheWholeSystemToOnePair)
{
    const VirtualDeviceConfig config;
    EXPECT_EQ(config.name, "Tavrine 虚拟设备");
    ASSERT_EQ(config.pairs.size(), 1u);
    EXPECT_EQ(config.pairs[0].sourceKeys(), (Keys { "__system_global__" }));
    // A default config links the system-global key through its pair but lists nothing in sources.
    EXPECT_TRUE(config.sources.empty());
    EXPECT_EQ(config.volume, 0.4);
    EXPECT_TRUE(config.enabled);
    EXPECT_FALSE(config.muteSources);
    // Each construction draws a new config id.
    EXPECT_NE(config.id, VirtualDeviceConfig().id);
}

TEST(VirtualDeviceConfigTest, AllSourceKeysAndIsLinked)
{
    VirtualDeviceConfig config;
    config.sources = { "x", "a" };
    config.pairs = { pairOf({ { "a", 0 } }, { { "b", 1 } }), pairOf({ { "b", 0 }, { "c", 0 } }, {}) };
    // allSourceKeys lists sources first, then pair keys not yet seen: x, a, then b from pair 0
    // right, b again skipped, then c.
    EXPECT_EQ(config.allSourceKeys(), (Keys { "x", "a", "b", "c" }));
    EXPECT_TRUE(config.isLinked("c"));
    EXPECT_FALSE(config.isLinked("x")); // listed, but no pair links it

    // The same key linked once by each of two pairs appears once.
    config.sources.clear();
    config.pairs = { pairOf({ { "k", 0 } }, {}), pairOf({}, { { "k", 1 } }) };
    EXPECT_EQ(config.allSourceKeys(), (Keys { "k" }));
}

TEST(PresetTest, SummaryCountsSourcesPairChannelsAndMonitors)
{
    VirtualDeviceConfig first, second;
    first.sources = { "a" };
    first.pairs = { ChannelPair {} };
    second.sources = { "b", "c" };
    second.pairs = { ChannelPair {}, ChannelPair {} };
    second.monitors = { MonitorConfig {} };
    // Keys only linked by pairs are not counted.
    second.pairs[0] = ChannelPair::fromSourceKeys({ "unlisted" });
    Preset preset;
    preset.devices = { first, second };
    // Only listed sources are counted, 1 + 2 = 3. Channels are two per pair, so 3 pairs give 6.
    EXPECT_EQ(preset.summary(), "2 设备 · 3 来源 · 6 声道 · 1 监听");
    EXPECT_EQ(Preset {}.summary(), "0 设备 · 0 来源 · 0 声道 · 0 监听");
}

TEST(DeviceStatusTest, LabelsAndEquality)
{
    EXPECT_EQ(DeviceStatus().label(), "未启用");
    EXPECT_EQ(DeviceStatus::off().label(), "未启用");
    EXPECT_EQ(DeviceStatus::starting().label(), "启动中…");
    EXPECT_EQ(DeviceStatus::running().label(), "运行中");
    EXPECT_EQ(DeviceStatus::error("无法启动").label(), "无法启动");
    EXPECT_EQ(DeviceStatus(), DeviceStatus::off());
    EXPECT_EQ(DeviceStatus::error("a"), DeviceStatus::error("a"));
    EXPECT_NE(DeviceStatus::error("a"), DeviceStatus::error("b"));
    // An error with an empty message still differs from off, so equality compares the kind as well
    // as the text.
    EXPECT_NE(DeviceStatus::error(""), DeviceStatus::off());
}

TEST(ValueRecordsTest, HashingFollowsEquality)
{
    // The repeated {"a", 0} collapses, so equal links hash alike, while channel 1 stays distinct.
    std::unordered_set<ChannelLink> links { { "a", 0 }, { "a", 1 }, { "a", 0 } };
    EXPECT_EQ(links.size(), 2u);
    std::unordered_set<SourceOption> options { { "k", "n", "d", true }, { "k", "n", "d", false },
        { "k", "n", "d", true } };
    // The records differ only in the flag, and both stay, so the flag takes part in equality.
    EXPECT_EQ(options.size(), 2u);
    EXPECT_EQ((DeviceRuntime { 7, 2, 4, { 10, 11 } }), (DeviceRuntime { 7, 2, 4, { 10, 11 } }));
    // DeviceRuntime compares its list in order, so the same numbers swapped are unequal.
    EXPECT_NE((DeviceRuntime { 7, 2, 4, { 10, 11 } }), (DeviceRuntime { 7, 2, 4, { 11, 10 } }));
}

}
