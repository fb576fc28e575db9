// The copy kept of a state file's bytes: a copy made before is named again only when it really
// holds them, a file of its own read whole; anything else under a copy's name is left as it is and
// the bytes go into a new copy.
#include "StoreFilesFixture.h"

#include "Model/UnreadableFile.h"
#include "Platform/AtomicFile.h"
#include "support/TempFolder.h"
#include "support/UnprivilegedRun.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <string_view>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string earlierCopyName = "config.json.unreadable-20000101T000000Z";

// Runs `work` on a thread where a rename that never replaces fails with EINVAL, as on a file system
// without it (some network and FUSE folders); the rest of the process keeps its renames.
void withoutNoReplaceRename(const std::function<void()>& work)
{
    std::thread([&] {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EINVAL & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        const sock_fprog program { static_cast<unsigned short>(std::size(filter)), filter };
        ASSERT_EQ(::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0), 0) << std::strerror(errno);
        ASSERT_EQ(::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program), 0) << std::strerror(errno);
        ASSERT_NE(::renameat2(AT_FDCWD, "missing", AT_FDCWD, "other", RENAME_NOREPLACE), 0);
        ASSERT_EQ(errno, EINVAL) << "the filter is in place";
        work();
    }).join();
}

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

namespace {

// Whatever is under a copy's name when the copy is ready to go there stays as it was, and nothing
// is left of the copy; the copy goes where nothing is.
void expectCopiesPutInPlaceOnlyWhereNoEntryIs()
{
    TempFolder folder("copies");
    const fs::path name = folder.path() / earlierCopyName;
    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    const Case cases[] = {
        { "a file", [&] { ASSERT_TRUE(FileContents::write(name, "theirs")); } },
        { "a link that leads nowhere", [&] { fs::create_symlink("nowhere", name); } },
        { "a folder", [&] { fs::create_directory(name); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(name);
        c.plant();
        int error = 0;
        EXPECT_FALSE(AtomicFile::create(name, "ours", std::nullopt, &error));
        EXPECT_EQ(error, EEXIST);
        EXPECT_TRUE(fs::is_symlink(name) || FileContents::read(name).bytes != "ours");
        if (fs::is_regular_file(fs::symlink_status(name)))
            EXPECT_EQ(FileContents::read(name).bytes, "theirs");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
            << "no temporary left";
    }
    fs::remove_all(name);
    EXPECT_TRUE(AtomicFile::create(name, "ours", std::nullopt));
    EXPECT_EQ(FileContents::read(name).bytes, "ours");
}

}

// A copy is put in place only where no entry is, also on a file system without a rename that
// never replaces.
TEST(UnreadableFile, ACopyIsPutInPlaceOnlyWhereNoEntryIs)
{
    {
        SCOPED_TRACE("a file system with a rename that never replaces");
        expectCopiesPutInPlaceOnlyWhereNoEntryIs();
    }
    SCOPED_TRACE("a file system without it");
    withoutNoReplaceRename(expectCopiesPutInPlaceOnlyWhereNoEntryIs);
}

// Another program that makes an entry under the copy's name while the copy is being written (here as
// soon as the copy's temporary file appears) keeps it: the copy goes under the next free name.
TEST(UnreadableFile, AnEntryMadeUnderTheCopysNameMeanwhileIsLeftAsItIs)
{
    const std::string original = "{ the user's devices";
    const std::string theirs = "another program's";
    for (int trial = 0; trial < 25; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        TempFolder folder("copies");
        const fs::path file = folder.path() / ModelFiles::configFileName;
        ASSERT_TRUE(FileContents::write(file, original));

        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, folder.path().c_str(), IN_CREATE), 0);
        // The names the copy may take: stamped with this second or, at a turn of the second, the
        // last one.
        std::vector<fs::path> planted;
        std::thread other([&] {
            pollfd wait { watch, POLLIN, 0 };
            alignas(inotify_event) char events[4096];
            while (::poll(&wait, 1, 5000) == 1) {
                const ssize_t length = ::read(watch, events, sizeof events);
                for (ssize_t at = 0; at < length;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                    if (event->len == 0 || !std::string_view(event->name).starts_with(".config.json.unreadable"))
                        continue;
                    const std::time_t now = std::time(nullptr);
                    for (const std::time_t when : { now, now - 1 }) {
                        std::tm utc {};
                        gmtime_r(&when, &utc);
                        char stamp[32];
                        std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
                        const fs::path name = folder.path() / ("config.json.unreadable-" + std::string(stamp));
                        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                        if (fd < 0)
                            continue;
                        (void)!::write(fd, theirs.data(), theirs.size());
                        ::close(fd);
                        planted.push_back(name);
                    }
                    return;
                }
            }
        });
        const auto kept = UnreadableFile::keepCopy(file);
        other.join();
        ::close(watch);

        ASSERT_TRUE(kept.copy);
        EXPECT_EQ(FileContents::read(*kept.copy).bytes, original);
        for (const auto& name : planted) {
            EXPECT_NE(*kept.copy, name);
            EXPECT_EQ(FileContents::read(name).bytes, theirs) << name;
        }
    }
}
