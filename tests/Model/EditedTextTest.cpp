// Trimming what the user typed: exactly the Unicode white space goes.
#include "Model/EditedText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Encodes a code point below U+10000 as UTF-8 in one to three bytes, which covers every value the
// test uses; U+3000, for example, gives 0xE3 0x80 0x80, and U+0085 gives 0xC2 0x85.
std::string utf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

}

TEST(EditedText, TrimsEveryUnicodeWhiteSpaceAtBothEndsAndNothingElse)
{
    const char32_t whiteSpace[]
        = { 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004,
              0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000 };
    for (char32_t c : whiteSpace) {
        const std::string space = utf8(c);
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << unsigned(c));
        // The space goes once before and twice after, so a whole run has to be trimmed while the
        // space inside the text stays.
        EXPECT_EQ(EditedText::trimmed(space + "晚间 直播" + space + space), "晚间 直播");
        EXPECT_EQ(EditedText::trimmed(space), "");
    }
    // Invisible, but not white space: they stay.
    for (char32_t c : { char32_t(0x200B), char32_t(0x180E), char32_t(0xFEFF), char32_t(0x2060) }) {
        const std::string kept = utf8(c) + "A" + utf8(c);
        EXPECT_EQ(EditedText::trimmed(kept), kept) << std::hex << unsigned(c);
    }
}
