// The built program started as the application: one copy per user, and SIGTERM or SIGINT end it
// like its quit command, with every engine stopped, the devices' file intact and a write that
// failed made at the end.
#include "AppProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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
    AppHome home;
    AppProcess first(home);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(waitForLog(home, "mixer start", 20s)) << home.log();
    const std::string config = home.config();
    ASSERT_FALSE(nlohmann::json::parse(config, nullptr, false).is_discarded());

    AppProcess second(home);
    EXPECT_EQ(second.waitExit(10s), std::optional<int>(0));
    EXPECT_FALSE(first.waitExit(500ms)) << "the first copy must keep running";
    // The second copy made no store: no second start, nothing swept, the file as it was.
    EXPECT_EQ(count(home.log(), "store.start()"), 1u) << home.log();
    EXPECT_EQ(count(home.log(), "swept"), 0u) << home.log();
    EXPECT_EQ(home.config(), config);

    first.signal(SIGTERM);
    EXPECT_EQ(first.waitExit(5s), std::optional<int>(0));
    EXPECT_TRUE(waitForLog(home, "shutdown: stopped 1 engines", 2s)) << home.log();
    EXPECT_EQ(home.config(), config);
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

// A config.json that could not be written at start (a link into a folder of the user's that leads
// nowhere yet) is written when the program ends by a signal after it became writable.
TEST(SingleInstanceProcess, ASignalWritesTheFileWhoseWriteFailedOnceItCanBe)
{
    for (const int signal : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        AppHome home;
        const auto synced = home.folder("home") / "Synced";
        std::filesystem::create_directories(synced);
        std::filesystem::create_directories(home.appSupport());
        std::filesystem::create_symlink(synced / "devices.json", home.appSupport() / "config.json");

        AppProcess app(home);
        ASSERT_TRUE(waitForLog(home, "config.json not written", 20s)) << home.log();
        ASSERT_TRUE(waitForLog(home, "store.start()", 20s)) << home.log();
        std::ofstream(synced / "devices.json") << "[]";
        app.signal(signal);
        EXPECT_EQ(app.waitExit(5s), std::optional<int>(0));

        EXPECT_TRUE(std::filesystem::is_symlink(home.appSupport() / "config.json"));
        const auto saved = nlohmann::json::parse(home.read(synced / "devices.json"), nullptr, false);
        ASSERT_TRUE(saved.is_array()) << home.read(synced / "devices.json");
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0].value("name", ""), "Tavrine");
    }
}
