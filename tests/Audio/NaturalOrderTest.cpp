/*
 * Checks naturalCompare by the sign of its result over a table of pairs. Digit runs compare by
 * value, so leading zeros tie and runs longer than 64 bits still order; letters ignore case; and a
 * prefix sorts first.
 */
#include <gtest/gtest.h>

#include "Audio/NaturalOrder.h"

TEST(NaturalOrder, ComparesDigitRunsByValueAndIgnoresCase)
{
    struct Case {
        const char* a;
        const char* b;
        int expected; // sign of naturalCompare(a, b)
    };
    const Case cases[] = {
        { "Speaker 2", "Speaker 10", -1 },
        { "Speaker 10", "Speaker 2", 1 },
        { "speaker", "Speaker", 0 },
        { "apple", "Zoom", -1 },
        { "BlackHole 16ch", "BlackHole 2ch", 1 },
        { "Mic 007", "Mic 7", 0 },
        { "Mic 007", "Mic 8", -1 },
        { "a", "a1", -1 },
        { "", "a", -1 },
        { "x99999999999999999999999", "x100000000000000000000000", -1 },
        { "USB 1 Input 3", "USB 1 Input 12", -1 },
        { "扬声器", "Speaker", 1 },
        { "", "", 0 },
    };
    for (const auto& c : cases) {
        const int r = naturalCompare(c.a, c.b);
        // (r > 0) - (r < 0) reduces any result to -1, 0 or 1, so only the sign is compared.
        EXPECT_EQ((r > 0) - (r < 0), c.expected) << c.a << " vs " << c.b;
    }
}
