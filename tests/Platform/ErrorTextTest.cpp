// How causes are worded for the user: in Chinese, each in its own words, the rest by the system's
// code.
#include "Platform/ErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <system_error>

TEST(ErrorText, TheCausesOfFailedReadsAndWritesHaveWordsOfTheirOwn)
{
    struct Case {
        int error;
        const char* words;
    };
    const Case cases[] = {
        { ENOSPC, "磁盘已满" },
        { EROFS, "磁盘是只读的" },
        { EDQUOT, "磁盘配额已用完" },
        { EFBIG, "文件超过了大小上限" },
        { EACCES, "没有权限" },
        { EPERM, "没有权限" },
        { ENOENT, "文件或文件夹不存在" },
        { ENAMETOOLONG, "文件名太长" },
        { ELOOP, "链接绕成了圈" },
        { EISDIR, "那里是一个文件夹" },
        { EIO, "读写出错" },
        { EXDEV, "不能跨磁盘移动文件" },
        { EMFILE, "同时打开的文件太多" },
        { EBUSY, "文件正被占用" },
        { EINTR, "操作被打断了" },
        { EBADF, "文件句柄无效" },
        // Not among the system's codes, and one of them without words of its own.
        { 4242, "系统错误 4242" },
        { ECHILD, "系统错误 10（ECHILD）" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorText::cause(c.error), c.words) << c.error;
}

// No cause falls back to the system's English text.
TEST(ErrorText, EverySystemCodeIsToldInChinese)
{
    for (int error = 1; error < 140; ++error) {
        const std::string words = ErrorText::cause(error);
        const bool ownWords = words.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")
            == std::string::npos;
        EXPECT_TRUE(ownWords || words.starts_with("系统错误 " + std::to_string(error))) << words;
    }
}

TEST(ErrorText, ASystemErrorIsToldByItsCauseAndAnyOtherByItsOwnText)
{
    namespace fs = std::filesystem;
    EXPECT_EQ(
        ErrorText::of(std::system_error(EAGAIN, std::generic_category(), "thread")), "系统资源暂时不够");
    EXPECT_EQ(ErrorText::of(std::system_error(EROFS, std::system_category())), "磁盘是只读的");
    EXPECT_EQ(ErrorText::of(
                  fs::filesystem_error("copy", "/a", std::make_error_code(std::errc::no_space_on_device))),
        "磁盘已满");
    EXPECT_EQ(ErrorText::of(std::runtime_error("混音出口设备不存在")), "混音出口设备不存在");
    // Not the system's: the number means something else.
    const std::system_error other(std::make_error_code(std::future_errc::no_state));
    EXPECT_EQ(ErrorText::of(other), other.what());
}
