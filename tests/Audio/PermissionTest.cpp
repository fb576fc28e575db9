// Microphone requests answered on the main queue, and the settings pages opened through the
// workspace.
#include "Audio/MicPermission.h"
#include "Audio/ScreenCapturePermission.h"
#include "Platform/MainQueue.h"
#include "Platform/Sim/SimulatedPermissions.h"
#include "Platform/Workspace.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

TEST(MicPermission, TheAnswerRunsOnTheMainQueueWhateverThreadThePlatformAnsweredOn)
{
    struct Case {
        MicAuthorization before;
        bool userAnswer;
        bool granted;
        MicAuthorization after;
    };
    // Each case gives the simulated status before the request, the answer its user would give,
    // what the completion should receive, and the status afterwards. A status that is already
    // decided keeps its value, so a denied request stays denied even when the user would agree.
    const Case cases[] = {
        { MicAuthorization::notDetermined, true, true, MicAuthorization::authorized },
        { MicAuthorization::notDetermined, false, false, MicAuthorization::denied },
        { MicAuthorization::denied, true, false, MicAuthorization::denied },
        { MicAuthorization::authorized, false, true, MicAuthorization::authorized },
    };
    // With no poster installed, the answer waits in the main queue until runPending is called
    // here, which is why the checks below can count it and see which thread ran it.
    MainQueue::install(nullptr);
    for (const auto& c : cases) {
        SimulatedPermissions::Script script;
        script.microphone = c.before;
        script.microphoneAnswer = c.userAnswer;
        auto permissions = std::make_shared<SimulatedPermissions>(script);
        installPermissionService(permissions);

        std::optional<bool> answer;
        std::thread::id answeredOn;
        MicPermission::request([&](bool granted) {
            answer = granted;
            answeredOn = std::this_thread::get_id();
        });
        // Lets the simulated platform finish answering on its own thread, so the check after it
        // shows the completion has not run yet.
        permissions->waitForAnswers();
        EXPECT_FALSE(answer) << "answered before the main queue ran";
        // Exactly one item is pending, the completion, and it runs now on this thread.
        EXPECT_EQ(MainQueue::runPending(), 1);
        EXPECT_EQ(answer, c.granted);
        EXPECT_EQ(answeredOn, std::this_thread::get_id());
        EXPECT_EQ(permissions->microphoneStatus(), c.after);
        EXPECT_EQ(MainQueue::runPending(), 0) << "the completion runs once";
    }
    // Removing the service keeps these simulated permissions out of later tests.
    installPermissionService(nullptr);
}

TEST(MicPermission, AHostPosterReceivesTheAnswer)
{
    SimulatedPermissions::Script script;
    script.microphone = MicAuthorization::notDetermined;
    auto permissions = std::make_shared<SimulatedPermissions>(script);
    installPermissionService(permissions);
    std::vector<MainQueue::Work> posted;
    std::mutex postedMutex;
    // The poster only stores work under a lock, since the platform may post from another thread;
    // nothing runs until the test calls it.
    MainQueue::install([&](MainQueue::Work work) {
        std::lock_guard lock(postedMutex);
        posted.push_back(std::move(work));
    });
    bool granted = false;
    MicPermission::request([&](bool g) { granted = g; });
    permissions->waitForAnswers();
    // Uninstalled before the work is run, so later tests go back to the queue without a poster.
    MainQueue::install(nullptr);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_FALSE(granted);
    posted.front()();
    EXPECT_TRUE(granted);
    installPermissionService(nullptr);
}

TEST(SettingsPanes, OpenThroughTheWorkspaceWithoutLaunchingAnything)
{
    // RecordingWorkspace only notes the URLs it is asked to open, so the test sees which settings
    // pages were requested.
    auto recorder = std::make_shared<RecordingWorkspace>();
    installWorkspace(recorder);
    MicPermission::openSettings();
    ScreenCapturePermission::openSettings();
    EXPECT_EQ(recorder->openedURLs(),
        (std::vector<std::string> {
            "x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone",
            "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture" }));
    installWorkspace(nullptr);
}
