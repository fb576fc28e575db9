/*
 * Checks the small records the engine passes around: a pair's source keys in order of first
 * appearance with duplicates dropped, which side a link's channel selects, how delivery level
 * lists are padded, and a MixLink built by its named makers at compile time.
 */
#include "Audio/EngineRecords.h"
#include "Audio/MixLink.h"

#include <gtest/gtest.h>

TEST(EngineRecords, PairSourceKeysAreLeftThenRightEachOnce)
{
    // A.app is on both sides but is listed once, at its first place, so four links give three
    // keys.
    PairSpec pair { Uuid::random(), { { "/Applications/A.app", 0 }, { "/Applications/B.app", 0 } },
        { { "/Applications/A.app", 1 }, { "__system_global__", 1 } } };
    EXPECT_EQ(pair.sourceKeys(),
        (std::vector<std::string> { "/Applications/A.app", "/Applications/B.app", "__system_global__" }));
    EXPECT_TRUE(PairSpec {}.sourceKeys().empty());
}

TEST(EngineRecords, LinkChannelAboveZeroIsTheRightSide)
{
    // Channel 0 and negative channels map to side 0; any channel above zero, 5 included, maps to
    // side 1.
    const std::pair<int, int> cases[] = { { 0, 0 }, { 1, 1 }, { 5, 1 }, { -1, 0 } };
    for (auto [channel, side] : cases)
        EXPECT_EQ((LinkSpec { "k", channel }.side()), side) << channel;
}

TEST(EngineRecords, DeliveryLevelsPadToEightButKeepLongerLists)
{
    DeliveryLevels short_ { { 0.5f, 0.25f }, { 1.0f } };
    short_.pad();
    EXPECT_EQ(short_.levels, (std::vector<float> { 0.5f, 0.25f, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(short_.peak.size(), 8u);
    EXPECT_EQ(short_.peak[0], 1.0f);

    DeliveryLevels long_ { std::vector<float>(10, 0.1f), std::vector<float>(10, 0.2f) };
    long_.pad();
    EXPECT_EQ(long_.levels.size(), 10u);
    EXPECT_EQ(long_.peak.size(), 10u);
}

TEST(EngineRecords, MixLinkNamesItsKind)
{
    constexpr MixLink tap = MixLink::tap(3, 1);
    constexpr MixLink input = MixLink::input(3, 1);
    static_assert(tap.kind == MixLink::Kind::tap && tap.index == 3 && tap.channel == 1);
    EXPECT_NE(tap, input);
    EXPECT_EQ(input.kind, MixLink::Kind::input);
}
