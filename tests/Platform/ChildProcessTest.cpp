// Real, harmless children: exit statuses, one pipe for both streams, output larger than a pipe.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "Platform/ChildProcess.h"

namespace {

// The -1 default marks a run that failed to launch or timed out, since runShell then returns a
// default Ended.
struct Ended {
    int status = -1;
    std::string output;
};

// Runs `sh -c script` and waits for its termination handler.
Ended runShell(const std::string& script)
{
    // The promise is shared with the handler so it stays alive even if runShell gave up waiting
    // before the child ended.
    auto promise = std::make_shared<std::promise<Ended>>();
    auto ended = promise->get_future();
    const auto failure
        = ChildProcess::launch("/bin/sh", { "-c", script }, [promise](int status, std::string output) {
              promise->set_value({ status, std::move(output) });
          });
    // The streamed message is evaluated only when the expectation fails, so `*failure` is read
    // only when it holds a value.
    EXPECT_FALSE(failure) << *failure;
    if (failure || ended.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
        return {};
    return ended.get();
}

}

TEST(ChildProcess, ReportsStatusAndBothStreamsInOnePipe)
{
    struct Case {
        const char* script;
        int status;
        const char* output;
    };
    // Stderr lands in the same output in write order ("out", "err", "more" give "outerrmore"). A
    // child killed by signal 9 reports 128 + 9 = 137.
    const Case cases[] = {
        { "printf out", 0, "out" },
        { "printf out; printf err >&2; printf more", 0, "outerrmore" },
        { "printf 'no password' >&2; exit 1", 1, "no password" },
        { "exit 42", 42, "" },
        { "kill -9 $$", 128 + 9, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const Ended ended = runShell(c.script);
        EXPECT_EQ(ended.status, c.status);
        EXPECT_EQ(ended.output, c.output);
    }
}

TEST(ChildProcess, OutputLargerThanThePipeDoesNotStallTheChild)
{
    // The child writes 2,000,000 'x' bytes and then "end" to stderr, 2,000,003 in all. It would
    // block on a full pipe unless the output is read while it runs.
    const Ended ended = runShell("head -c 2000000 /dev/zero | tr '\\000' x; printf end >&2");
    EXPECT_EQ(ended.status, 0);
    ASSERT_EQ(ended.output.size(), 2000003u);
    EXPECT_EQ(ended.output.find_first_not_of('x'), 2000000u);
    EXPECT_EQ(ended.output.substr(2000000), "end");
}

// A failed launch returns a non-empty message, and the handler must not be called.
TEST(ChildProcess, ALaunchFailureIsReportedAndTheHandlerNeverRuns)
{
    std::atomic<bool> ran = false;
    const auto failure = ChildProcess::launch(
        "/nonexistent/tavrine-tool", { "-e", "x" }, [&](int, std::string) { ran = true; });
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->empty());
    EXPECT_FALSE(ran);
}

TEST(ChildProcess, ConcurrentChildrenKeepTheirOwnOutput)
{
    // The first child sleeps, so the second ends first. Each handler must still get only its own
    // child's output.
    auto a = std::async(std::launch::async, [] { return runShell("sleep 0.2; printf first"); });
    auto b = std::async(std::launch::async, [] { return runShell("printf second"); });
    EXPECT_EQ(a.get().output, "first");
    EXPECT_EQ(b.get().output, "second");
}
