/*
 * Checks the text of CAError. A noValue error returns its message unchanged. A status error
 * appends the word 失败 and the OSStatus number in full-width parentheses, followed by its
 * four-character form only when all four bytes are printable. The tests also check that a CAError
 * is caught as a std::exception. Two errors built alike compare equal, while a status error and a
 * noValue error with the same text do not.
 */
#include <gtest/gtest.h>

#include "Audio/CAError.h"
#include "Platform/HardwareLayer.h"

TEST(CAError, DescriptionsOfBothKinds)
{
    struct Case {
        CAError error;
        const char* text;
    };
    // The cases with -1, -50 and 0 show the empty code slot, which leaves a space before the
    // closing parenthesis.
    const Case cases[] = {
        { CAError::noValue("输入设备不存在"), "输入设备不存在" },
        { CAError::status(-1, "混音出口必须是带输入的 loopback 设备"),
            "混音出口必须是带输入的 loopback 设备 失败（OSStatus -1 ）" },
        { CAError::status(-50, "创建聚合设备"), "创建聚合设备 失败（OSStatus -50 ）" },
        { CAError::status(HwStatus::illegalOperation, "创建聚合设备"),
            "创建聚合设备 失败（OSStatus 1852797029 nope）" },
        { CAError::status(0, "创建公开聚合设备"), "创建公开聚合设备 失败（OSStatus 0 ）" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.description(), c.text);
        EXPECT_STREQ(c.error.what(), c.text);
    }
}

TEST(CAError, FourCharacterCodeOnlyWhenPrintable)
{
    // The bytes are read from the most significant down, so a code built with fourCC turns back
    // into the same four characters.
    EXPECT_EQ(CAError::fourCC(OSStatus(fourCC("who?"))), "who?");
    EXPECT_EQ(CAError::fourCC(OSStatus(fourCC("!siz"))), "!siz");
    EXPECT_EQ(CAError::fourCC(OSStatus(fourCC("usb "))), "usb ");
    // Negative and zero statuses contain unprintable bytes and give an empty string.
    EXPECT_EQ(CAError::fourCC(-1), "");
    EXPECT_EQ(CAError::fourCC(0), "");
    EXPECT_EQ(CAError::fourCC(0x7F414243), ""); // DEL is not printable
    // 0x41, 0x7E, 0x20, 0x20 are all printable, giving "A~" followed by two spaces.
    EXPECT_EQ(CAError::fourCC(0x417E2020), "A~  ");
}

TEST(CAError, IsThrownAndCaughtAsStandardException)
{
    try {
        throw CAError::status(HwStatus::badObject, "启动设备");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "启动设备 失败（OSStatus 560947818 !obj）");
    }
    EXPECT_EQ(CAError::status(1, "a"), CAError::status(1, "a"));
    EXPECT_FALSE(CAError::status(1, "a") == CAError::noValue("a"));
}
