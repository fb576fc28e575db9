// The built program started as the application: one copy per user, and SIGTERM or SIGINT end it
// like its quit command, with every engine stopped, the devices' file intact and a write that
// failed made at the end.
#include "AppProcess.h"
#include "support/FileModes.h"
#include "support/FileSizeLimit.h"

#include "App/InstanceSocketPlace.h"
#include "Platform/Sim/SimulatedMachine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/resource.h>

using namespace std::chrono_literals;

namespace {

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

}

TEST(SingleInstanceProcess, SecondCopyEndsAtOnceAndTheFirstRunsOnUntilSigterm)
{
    for (const auto runtime : { AppHome::RuntimeFolder::Beside, AppHome::RuntimeFolder::Deep }) {
        SCOPED_TRACE(runtime == AppHome::RuntimeFolder::Deep ? "deep runtime folder" : "runtime folder");
        AppHome home(runtime);
        const QString runtimeFolder = QString::fromStdString(home.runtime().string());
        const QString shortFolder
            = InstanceSocketPlace::of(SimulatedMachine::ownBundleID, runtimeFolder).privateFolder;
        AppProcess first(home);
        ASSERT_TRUE(first.started());
        ASSERT_TRUE(waitForLog(home, "mixer start", 20s)) << home.log();
        const std::string config = home.config();
        ASSERT_FALSE(nlohmann::json::parse(config, nullptr, false).is_discarded());
        // The first copy listens, in a private folder of its own when the runtime folder is too deep.
        EXPECT_EQ(count(home.log(), "single instance:"), 0u) << home.log();
        if (runtime == AppHome::RuntimeFolder::Deep) {
            ASSERT_FALSE(shortFolder.isEmpty());
            EXPECT_EQ(fileMode(shortFolder.toStdString()), 0700u);
        }

        AppProcess second(home);
        EXPECT_EQ(second.waitExit(10s), std::optional<int>(0));
        EXPECT_FALSE(first.waitExit(500ms)) << "the first copy must keep running";
        // The second copy made no store: no second start, nothing swept, the file as it was.
        EXPECT_EQ(count(home.log(), "store.start()"), 1u) << home.log();
        EXPECT_EQ(count(home.log(), "swept"), 0u) << home.log();
        EXPECT_EQ(count(home.log(), "single instance:"), 0u) << home.log();
        EXPECT_EQ(home.config(), config);

        first.signal(SIGTERM);
        EXPECT_EQ(first.waitExit(5s), std::optional<int>(0));
        EXPECT_TRUE(waitForLog(home, "shutdown: stopped 1 engines", 2s)) << home.log();
        EXPECT_EQ(home.config(), config);
        // Nothing of the lock and the socket is left.
        EXPECT_TRUE(std::filesystem::is_empty(home.runtime()));
        EXPECT_TRUE(shortFolder.isEmpty() || !std::filesystem::exists(shortFolder.toStdString()));
    }
}

TEST(SingleInstanceProcess, SigintQuitsLikeTheQuitCommandAndTheNextStartRunsAgain)
{
    AppHome home;
    {
        AppProcess first(home);
        ASSERT_TRUE(waitForLog(home, "mixer start", 20s)) << home.log();
        first.signal(SIGINT);
        EXPECT_EQ(first.waitExit(5s), std::optional<int>(0));
        EXPECT_TRUE(waitForLog(home, "shutdown: stopped 1 engines", 2s)) << home.log();
    }
    // The lock and the socket went with the first copy: the next one starts for real.
    AppProcess next(home);
    EXPECT_TRUE(waitForLog(home, "store.start()", 20s, 2)) << home.log();
    EXPECT_TRUE(next.running());
    next.signal(SIGTERM);
    EXPECT_EQ(next.waitExit(5s), std::optional<int>(0));
}

TEST(SingleInstanceProcess, LockOfACopyThatWasKilledDoesNotKeepTheNextOneOut)
{
    AppHome home;
    {
        AppProcess killed(home);
        ASSERT_TRUE(waitForLog(home, "store.start()", 20s)) << home.log();
        killed.signal(SIGKILL);
        EXPECT_EQ(killed.waitExit(5s), std::optional<int>(-1));
    }
    AppProcess next(home);
    EXPECT_TRUE(waitForLog(home, "store.start()", 20s, 2)) << home.log();
    EXPECT_TRUE(next.running());
    next.signal(SIGTERM);
    EXPECT_EQ(next.waitExit(5s), std::optional<int>(0));
}

// A config.json that could not be written at start (a full disk; here a file-size limit the program
// inherits) is written when the program ends by a signal after it became writable.
TEST(SingleInstanceProcess, ASignalWritesTheFileWhoseWriteFailedOnceItCanBe)
{
    for (const int signal : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        AppHome home;
        std::optional<AppProcess> app;
        {
            // Room for the first lines of the log, not for the first device's file.
            FileSizeLimit full(512);
            app.emplace(home);
        }
        ASSERT_TRUE(waitForLog(home, "config.json not written: " + std::string(std::strerror(EFBIG)), 20s))
            << home.log();
        ASSERT_FALSE(std::filesystem::exists(home.appSupport() / "config.json"));

        rlimit limit {};
        ASSERT_EQ(::prlimit(app->pid(), RLIMIT_FSIZE, nullptr, &limit), 0);
        limit.rlim_cur = limit.rlim_max;
        ASSERT_EQ(::prlimit(app->pid(), RLIMIT_FSIZE, &limit, nullptr), 0);
        app->signal(signal);
        EXPECT_EQ(app->waitExit(5s), std::optional<int>(0));

        const auto saved = nlohmann::json::parse(home.config(), nullptr, false);
        ASSERT_TRUE(saved.is_array()) << home.config();
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0].value("name", ""), "Tavrine");
    }
}
