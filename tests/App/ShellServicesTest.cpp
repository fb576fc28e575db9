// The shell's own services in one process: the single-instance lock and socket, the relauncher that
// gives the lock up first, quit signals through the event loop, and what the desktop workspace
// would hand to the desktop (nothing is opened here).
#include "UI/UiFixture.h"
#include "support/FileModes.h"
#include "support/LongPath.h"
#include "support/TempFolder.h"

#include "App/DesktopWorkspace.h"
#include "App/InstanceRelauncher.h"
#include "App/InstanceSocketPlace.h"
#include "App/QuitSignals.h"
#include "App/SingleInstance.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

class ShellServicesTest : public UiFixture { };

TEST_F(ShellServicesTest, SecondInstanceIsTurnedAwayAndAsksTheFirstToComeForward)
{
    TempFolder runtime("runtime");
    // A runtime folder of its own, and one so deep that the socket's name has no room beside it.
    const std::filesystem::path deep = longPath(runtime.path(), runtime.path().string().size() + 100);
    for (const auto& place : { runtime.path(), deep }) {
        SCOPED_TRACE(place.string());
        std::filesystem::create_directories(place);
        const QString folder = QString::fromStdString(place.string());
        const QString shortFolder = InstanceSocketPlace::of("com.example.tavrine-test", folder).privateFolder;
        // A second copy is turned away and asks the copy holding the lock to come forward.
        const auto asksToComeForward = [&](SingleInstance& holder) {
            QSignalSpy raised(&holder, &SingleInstance::raiseRequested);
            SingleInstance second("com.example.tavrine-test", folder);
            EXPECT_FALSE(second.acquire());
            EXPECT_TRUE(raised.wait(2000));
            EXPECT_EQ(raised.count(), 1);
        };
        {
            SingleInstance first("com.example.tavrine-test", folder);
            ASSERT_TRUE(first.acquire());
            EXPECT_TRUE(QFileInfo(first.socketPath()).exists()) << first.socketPath().toStdString();
            asksToComeForward(first);

            // Another bundle identifier is another program.
            SingleInstance other("com.example.other", folder);
            EXPECT_TRUE(other.acquire());
            EXPECT_NE(other.socketPath(), first.socketPath());

            // Given up, as before a relaunch: the next copy gets the lock, and the socket.
            first.release();
            SingleInstance third("com.example.tavrine-test", folder);
            EXPECT_TRUE(third.acquire());
            asksToComeForward(third);
        }
        // The locks and sockets went with their copies, and so did a short folder made for them.
        EXPECT_TRUE(std::filesystem::is_empty(place));
        if (place == deep)
            EXPECT_FALSE(shortFolder.isEmpty());
        EXPECT_TRUE(shortFolder.isEmpty() || !QFileInfo::exists(shortFolder)) << shortFolder.toStdString();
    }
}

// Someone else may have made the short folder first (its name is no secret), or made it a link.
// The first copy then does not listen there, and a second copy does not knock there.
TEST_F(ShellServicesTest, NoCopyUsesAShortFolderThatIsNotPrivate)
{
    TempFolder runtime("runtime");
    TempFolder elsewhere("elsewhere");
    const std::filesystem::path deep = longPath(runtime.path(), runtime.path().string().size() + 100);
    std::filesystem::create_directories(deep);
    const QString folder = QString::fromStdString(deep.string());
    const std::filesystem::path shortFolder
        = InstanceSocketPlace::of("com.example.tavrine-test", folder).privateFolder.toStdString();
    ASSERT_FALSE(shortFolder.empty());
    for (const bool link : { true, false }) {
        SCOPED_TRACE(link ? "a link" : "a folder open to all");
        ::chmod(elsewhere.path().c_str(), 0700);
        if (link) {
            std::filesystem::create_directory_symlink(elsewhere.path(), shortFolder);
        } else {
            std::filesystem::create_directory(shortFolder);
            ::chmod(shortFolder.c_str(), 0777);
        }
        {
            SingleInstance first("com.example.tavrine-test", folder);
            EXPECT_TRUE(first.acquire());
            QSignalSpy raised(&first, &SingleInstance::raiseRequested);
            SingleInstance second("com.example.tavrine-test", folder);
            EXPECT_FALSE(second.acquire());
            EXPECT_FALSE(raised.wait(200));
            EXPECT_TRUE(std::filesystem::is_empty(link ? elsewhere.path() : shortFolder));
        }
        EXPECT_EQ(std::filesystem::symlink_status(shortFolder).type(),
            link ? std::filesystem::file_type::symlink : std::filesystem::file_type::directory);
        EXPECT_EQ(fileMode(link ? elsewhere.path() : shortFolder), link ? 0700u : 0777u);
        std::filesystem::remove(shortFolder);
    }
}

TEST_F(ShellServicesTest, RelauncherGivesTheLockUpBeforeTheNewCopyStarts)
{
    TempFolder runtime("runtime");
    const QString folder = QString::fromStdString(runtime.path().string());
    SingleInstance instance("com.example.tavrine-test", folder);
    ASSERT_TRUE(instance.acquire());
    int quits = 0;
    // A new copy that is a program ending at once.
    InstanceRelauncher relauncher(instance, "/bin/true", { "true" }, [&] { ++quits; });
    EXPECT_TRUE(relauncher.startNewInstance());
    SingleInstance next("com.example.tavrine-test", folder);
    EXPECT_TRUE(next.acquire());
    EXPECT_EQ(quits, 0);
    relauncher.quit();
    EXPECT_EQ(quits, 1);
}

TEST_F(ShellServicesTest, SigtermAndSigintQuitThroughTheEventLoop)
{
    int quits = 0;
    struct sigaction before { };
    ::sigaction(SIGTERM, nullptr, &before);
    {
        QuitSignals quitSignals([&] { ++quits; });
        ASSERT_TRUE(quitSignals.installed());
        ::raise(SIGTERM);
        EXPECT_EQ(quits, 0); // not in the handler: on the event loop
        for (int i = 0; i < 50 && quits < 1; ++i)
            QTest::qWait(10);
        EXPECT_EQ(quits, 1);
        ::raise(SIGINT);
        for (int i = 0; i < 50 && quits < 2; ++i)
            QTest::qWait(10);
        EXPECT_EQ(quits, 2);
    }
    struct sigaction after { };
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler); // the previous handling is back
}

TEST_F(ShellServicesTest, DesktopWorkspaceOpensOnlyWebPagesAndShowsFilesInTheirFolder)
{
    struct Case {
        std::string url;
        bool handedOn;
    };
    const Case cases[] = {
        { "https://example.org/driver", true },
        { "http://example.org", true },
        { "x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone", false },
        { "file:///etc/passwd", false },
        { "https://", false },
        { "javascript:alert(1)", false },
        { "https://example.org/a b", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopWorkspace::isWebPage(c.url), c.handedOn) << c.url;

    TempFolder folder("workspace");
    const auto script = folder.path() / "install-blackhole.command";
    std::ofstream(script) << "#!/bin/sh\n";
    EXPECT_EQ(DesktopWorkspace::folderShown(script), folder.path());
    EXPECT_EQ(DesktopWorkspace::folderShown(folder.path()), folder.path());
}

TEST_F(ShellServicesTest, RecordingWorkspaceIsKeptOnRequest)
{
    struct Case {
        const char* value;
        bool kept;
    };
    for (const Case c : { Case { "1", true }, { "0", false }, { "", false }, { nullptr, false } }) {
        ScopedEnv env("TAVRINE_RECORDING_WORKSPACE", c.value);
        EXPECT_EQ(DesktopWorkspace::keepRecordingStandIn(), c.kept) << (c.value ? c.value : "unset");
    }
}
