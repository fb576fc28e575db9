// What tells a file a writer is still filling from one it left alone, on file systems whose times
// are coarse (FAT keeps two seconds, some network folders whole seconds): the size and the
// modification time to the nanosecond both count.
#include "Platform/FileStamp.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& file, const std::string& bytes, std::ios::openmode mode = std::ios::trunc)
{
    std::ofstream(file, std::ios::binary | mode) << bytes;
}

// Sets the file's modification time, as a file system or a writer may leave it.
void setModified(const fs::path& file, time_t seconds, long nanoseconds)
{
    const timespec times[2] = { { seconds, nanoseconds }, { seconds, nanoseconds } };
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

}

TEST(FileStamp, AFileChangedBetweenTwoLooksIsSeenAsChangedWhereTimesAreCoarse)
{
    TempFolder folder("stamps");
    const fs::path file = folder.path() / "config.json";
    const time_t second = 1'700'000'000;
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        bool changed;
    };
    const Case cases[] = {
        { "left alone", [] {}, false },
        { "grown while its time stayed the same",
            [&] {
                writeFile(file, "[{", std::ios::app);
                setModified(file, second, 100'000'000);
            },
            true },
        { "rewritten to the same size, its time moved within the second",
            [&] {
                writeFile(file, "[{\"b\"");
                setModified(file, second, 700'000'000);
            },
            true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, "[{\"a\"");
        setModified(file, second, 100'000'000);
        const auto before = FileStamp::of(file);
        ASSERT_TRUE(before);
        c.meanwhile();
        const auto after = FileStamp::of(file);
        ASSERT_TRUE(after);
        EXPECT_EQ(*before != *after, c.changed);
    }
    EXPECT_FALSE(FileStamp::of(folder.path() / "missing"));
}
