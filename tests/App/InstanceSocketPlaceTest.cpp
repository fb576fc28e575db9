// Where the single-instance socket goes: beside the lock while its path fits a local socket's
// address, else in a private folder of the user's own under a short base, and never in a folder
// that is a link, someone else's or open to others.
#include "support/FileModes.h"
#include "support/LongPath.h"
#include "support/TempFolder.h"

#include "App/InstanceSocketPlace.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const QString key = QStringLiteral("com.example.tavrine-test");

QString text(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// A folder path of `length` bytes: "/run/user/1000/" and then as many letters as it takes.
QString folderOfLength(int length)
{
    return "/run/user/1000/" + QString(length - 15, u'f');
}

}

TEST(InstanceSocketPlace, TheSocketStaysBesideTheLockWhileItsPathFits)
{
    // Local socket paths have 106 bytes: the key's socket fits beside the lock in a folder of up
    // to 106 - 1 - 31 = 74 bytes.
    struct Case {
        QString folder;
        bool beside;
    };
    const Case cases[] = {
        { "/run/user/1000", true },
        { folderOfLength(74), true },
        { folderOfLength(75), false },
        { folderOfLength(100), false },
        { folderOfLength(400), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const auto place = InstanceSocketPlace::of(key, c.folder, "/tmp", 1000);
        EXPECT_TRUE(InstanceSocketPlace::fits(place.path)) << place.path.toStdString();
        if (c.beside) {
            EXPECT_EQ(place.path, c.folder + "/" + key + ".socket");
            EXPECT_TRUE(place.privateFolder.isEmpty());
        } else {
            EXPECT_EQ(place.privateFolder, "/tmp/" + key + "-1000-" + place.privateFolder.right(16));
            EXPECT_EQ(place.path, place.privateFolder + "/socket");
        }
    }
    EXPECT_FALSE(InstanceSocketPlace::fits(folderOfLength(75) + "/" + key + ".socket"));
}

TEST(InstanceSocketPlace, EveryCopyOfOneRuntimeFolderFindsTheSameShortFolderAndNoOtherFolderOrUserDoes)
{
    TempFolder root("runtimes");
    const fs::path deep = longPath(root.path(), root.path().string().size() + 100);
    const fs::path other = longPath(root.path() / "other", root.path().string().size() + 100);
    fs::create_directories(deep);
    fs::create_directories(other);
    fs::create_directory_symlink(deep, root.path() / "link");
    const auto place = InstanceSocketPlace::of(key, text(deep), "/tmp", 1000);

    EXPECT_EQ(InstanceSocketPlace::of(key, text(deep), "/tmp", 1000).path, place.path);
    EXPECT_EQ(InstanceSocketPlace::of(key, text(deep) + "/", "/tmp", 1000).path, place.path);
    EXPECT_EQ(InstanceSocketPlace::of(key, text(root.path() / "link"), "/tmp", 1000).path, place.path);

    EXPECT_NE(InstanceSocketPlace::of(key, text(other), "/tmp", 1000).path, place.path);
    EXPECT_NE(InstanceSocketPlace::of(key, text(deep), "/tmp", 1001).path, place.path);
    EXPECT_NE(InstanceSocketPlace::of("com.example.other", text(deep), "/tmp", 1000).path, place.path);
    // A key that could lead elsewhere names no other folder.
    EXPECT_EQ(
        QFileInfo(InstanceSocketPlace::of("../../etc/x", text(deep), "/tmp", 1000).privateFolder).path(),
        "/tmp");
}

TEST(InstanceSocketPlace, TheShortFolderIsMadePrivateAndOnlyAPrivateOneIsTaken)
{
    TempFolder base("short");
    const uid_t me = ::geteuid();
    const fs::path made = base.path() / "made";
    ASSERT_EQ(InstanceSocketPlace::makePrivate(text(made), me), QString());
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(made)));
    EXPECT_EQ(fileMode(made), 0700u);
    // Left by a copy that was killed: taken again as it is.
    EXPECT_EQ(InstanceSocketPlace::makePrivate(text(made), me), QString());
    EXPECT_EQ(InstanceSocketPlace::problem(text(made), me), QString());

    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        uid_t owner;
        QString problem;
    };
    const Case cases[] = {
        { "a link to a private folder", [&](const fs::path& p) { fs::create_directory_symlink(made, p); }, me,
            "is a link" },
        { "a link to nowhere", [](const fs::path& p) { fs::create_directory_symlink("/nowhere", p); }, me,
            "is a link" },
        { "a file", [](const fs::path& p) { std::ofstream(p) << "x"; }, me, "is not a folder" },
        { "open to everyone", [](const fs::path& p) { fs::create_directory(p), ::chmod(p.c_str(), 0755); },
            me, "is open to others (mode 0755)" },
        { "open to the group", [](const fs::path& p) { fs::create_directory(p), ::chmod(p.c_str(), 0710); },
            me, "is open to others (mode 0710)" },
        { "someone else's", [](const fs::path& p) { fs::create_directory(p), ::chmod(p.c_str(), 0700); },
            me + 1, QStringLiteral("belongs to user %1").arg(me) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = base.path() / c.what;
        c.make(folder);
        const auto before = fs::symlink_status(folder);
        const QString problem = InstanceSocketPlace::makePrivate(text(folder), c.owner);
        EXPECT_EQ(problem, text(folder) + " " + c.problem);
        EXPECT_EQ(InstanceSocketPlace::problem(text(folder), c.owner), problem);
        // Refused as found: nothing made, nothing opened or closed.
        EXPECT_EQ(fs::symlink_status(folder).type(), before.type());
        EXPECT_EQ(fs::symlink_status(folder).permissions(), before.permissions());
    }
    EXPECT_TRUE(fs::is_empty(made)); // nothing went through the links

    const QString missing = text(base.path() / "missing" / "short");
    EXPECT_EQ(InstanceSocketPlace::makePrivate(missing, me),
        "cannot make " + missing + ": No such file or directory");
    EXPECT_EQ(InstanceSocketPlace::problem(missing, me),
        "cannot look at " + missing + ": No such file or directory");
}
