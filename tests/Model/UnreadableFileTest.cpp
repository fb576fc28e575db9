// The copy kept of a state file's bytes: a copy made before is named again only when it really
// holds them, a file of its own read whole; anything else under a copy's name is left as it is and
// the bytes go into a new copy.
#include "StoreFilesFixture.h"

#include "Model/UnreadableFile.h"
#include "support/TempFolder.h"
#include "support/UnprivilegedRun.h"

#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const std::string earlierCopyName = "config.json.unreadable-20000101T000000Z";

}

class UnreadableFileTest : public StoreFilesFixture { };

TEST_F(UnreadableFileTest, OnlyAFileOfItsOwnHoldingTheBytesCountsAsTheirCopy)
{
    struct Case {
        const char* name;
        std::string bytes; // config.json's, in no stored format
        std::function<void(const fs::path& entry)> plant; // under an earlier copy's name
        bool counts;
    };
    const std::string notInFormat = "{ \"devices\": 1 ";
    const Case cases[] = {
        { "a file with the bytes", notInFormat,
            [&](const fs::path& entry) { ASSERT_TRUE(FileContents::write(entry, notInFormat)); }, true },
        { "a file with other bytes", notInFormat,
            [](const fs::path& entry) { ASSERT_TRUE(FileContents::write(entry, "other")); }, false },
        { "a link to the file itself", notInFormat,
            [](const fs::path& entry) { fs::create_symlink(ModelFiles::configFileName, entry); }, false },
        { "a link to a file with the bytes", notInFormat,
            [&](const fs::path& entry) {
                ASSERT_TRUE(FileContents::write(entry.parent_path() / "elsewhere", notInFormat));
                fs::create_symlink("elsewhere", entry);
            },
            false },
        { "a folder, for an empty file", "", [](const fs::path& entry) { fs::create_directory(entry); },
            false },
        { "a pipe, for an empty file", "",
            [](const fs::path& entry) { ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0); }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        withoutStoreOrFiles();
        writeAppSupportFile(ModelFiles::configFileName, c.bytes);
        const fs::path planted = appSupport() / earlierCopyName;
        c.plant(planted);
        const auto plantedType = fs::symlink_status(planted).type();

        auto& s = fakeStore();
        ASSERT_EQ(s.setAsideFiles().size(), 1u);
        const fs::path copy = s.setAsideFiles().at(configPath());
        EXPECT_NE(logText().find("config.json unreadable, kept a copy as " + copy.filename().string()),
            std::string::npos)
            << logText();
        EXPECT_EQ(copy == planted, c.counts);
        EXPECT_EQ(fs::symlink_status(copy).type(), fs::file_type::regular);
        EXPECT_EQ(bytesOf(copy), c.bytes);
        EXPECT_EQ(fs::symlink_status(planted).type(), plantedType) << "left as it was";
        EXPECT_EQ(deviceNamesIn(configPath()), "Tavrine;") << "written afresh";
    }
}

// A file under a copy's name that cannot be read holds nothing that is known to be the bytes, not
// even those of an empty file.
TEST(UnreadableFile, AnUnreadableFileUnderACopysNameIsNotTheCopy)
{
    TempFolder folder("copies");
    fs::permissions(folder.path(), fs::perms::all);
    ASSERT_TRUE(FileContents::write(folder.path() / "config.json", ""));
    ASSERT_TRUE(FileContents::write(folder.path() / earlierCopyName, ""));
    fs::permissions(folder.path() / "config.json", fs::perms(0644));
    fs::permissions(folder.path() / earlierCopyName, fs::perms::none);

    const auto kept = UnprivilegedRun::text(folder.path(), [] {
        const auto copy = UnreadableFile::keepCopy("./config.json").copy;
        return copy ? copy->filename().string() : std::string("(none)");
    });
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->starts_with("config.json.unreadable-")) << *kept;
    EXPECT_NE(*kept, earlierCopyName);
    EXPECT_TRUE(fs::is_regular_file(folder.path() / *kept));
}
