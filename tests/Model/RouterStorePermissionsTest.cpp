// The store's permission flags through start, activations and the banners' requests, against a
// scripted permission service.
#include "FakeEngine.h"
#include "Platform/Sim/SimulatedPermissions.h"
#include "Platform/Workspace.h"
#include "StoreFixture.h"

namespace {

// The three store flags read after each step; the defaulted equality lets EXPECT_EQ compare them
// as one value.
struct Flags {
    bool screenCaptureDenied = false;
    bool micDenied = false;
    bool needsRestart = false;
    bool operator==(const Flags&) const = default;
};

// Lets a failed EXPECT_EQ on Flags print the three values readably instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Flags& f)
{
    return out << "screen=" << f.screenCaptureDenied << " mic=" << f.micDenied
               << " restart=" << f.needsRestart;
}

// One scripted step: an empty user leaves the permissions untouched, and an empty action makes the
// test call start() on the store instead.
struct Step {
    const char* what;
    std::function<void(SimulatedPermissions&)> user; // what the user did outside the program first
    std::function<void(RouterStore&)> action;
    Flags flags; // afterwards
    bool applied; // every enabled config applied again
};

// atStart is handed to the simulated service before the store exists; autostart false adds
// --no-autostart to the store's arguments.
struct Sequence {
    const char* name;
    SimulatedPermissions::Script atStart;
    bool autostart;
    std::vector<Step> steps;
};

// A default Script, which the first sequence treats as everything granted since its flags never
// rise.
SimulatedPermissions::Script granted()
{
    return {};
}
SimulatedPermissions::Script micAt(MicAuthorization status)
{
    SimulatedPermissions::Script s;
    s.microphone = status;
    return s;
}
// requestAnswer is what a screen capture request answers; requestGrantsPreflight decides whether
// the process sees that grant at once. With (true, false) a request raises needsRestart, and with
// (true, true) it clears every flag.
SimulatedPermissions::Script screenMissing(bool requestAnswer, bool requestGrantsPreflight)
{
    SimulatedPermissions::Script s;
    s.screenCaptureGranted = false;
    s.screenCaptureRequestAnswer = requestAnswer;
    s.requestGrantsPreflight = requestGrantsPreflight;
    return s;
}

// Plain functions so the table can name them where a std::function action is expected.
void activate(RouterStore& s)
{
    s.applicationDidBecomeActive();
}
void askScreen(RouterStore& s)
{
    s.requestScreenCapture();
}
void askMic(RouterStore& s)
{
    s.requestMic();
}

// Each row traces flags and reapplies step by step. For a restricted microphone, start shows no
// flag, the first activation marks the mic and reapplies, asking clears it without reapplying, and
// the next activation marks it and reapplies again.
const Sequence sequences[] = {
    { "everything granted: activations apply nothing", granted(), true,
        { { "start", {}, {}, {}, true }, { "activate", {}, activate, {}, false },
            { "activate again", {}, activate, {}, false } } },
    { "screen capture granted in the settings while away", screenMissing(false, false), true,
        { { "start", {}, {}, { true, false, false }, true },
            { "activate unchanged", {}, activate, { true, false, false }, false },
            { "activate after granting", [](SimulatedPermissions& p) { p.setScreenCaptureGranted(true); },
                activate, {}, true } } },
    { "granted on request but not yet seen by this process", screenMissing(true, false), true,
        { { "start", {}, {}, { true, false, false }, true },
            { "request", {}, askScreen, { true, false, true }, true },
            { "activate unchanged", {}, activate, { true, false, true }, false },
            { "granted and seen on activation",
                [](SimulatedPermissions& p) { p.setScreenCaptureGranted(true); }, activate, {}, true } } },
    { "screen capture request answered and seen at once", screenMissing(true, true), true,
        { { "start", {}, {}, { true, false, false }, true }, { "request", {}, askScreen, {}, true } } },
    { "a denied microphone only opens the settings", micAt(MicAuthorization::denied), true,
        { { "start", {}, {}, { false, true, false }, true },
            { "ask", {}, askMic, { false, true, false }, false } } },
    { "a restricted microphone flips between asking and activation", micAt(MicAuthorization::restricted),
        true,
        { { "start", {}, {}, {}, true }, { "activate", {}, activate, { false, true, false }, true },
            { "ask", {}, askMic, {}, false }, { "activate", {}, activate, { false, true, false }, true } } },
    { "an undecided microphone: first activation marks it, asking grants it",
        micAt(MicAuthorization::notDetermined), true,
        { { "start", {}, {}, {}, true }, { "activate", {}, activate, { false, true, false }, true },
            { "activate again", {}, activate, { false, true, false }, false },
            { "ask and allow", {}, askMic, {}, true }, { "activate", {}, activate, {}, false } } },
    { "an undecided microphone refused when asked",
        [] {
            // An immediately invoked lambda changes one field of a built script so the table can
            // stay const.
            auto s = micAt(MicAuthorization::notDetermined);
            s.microphoneAnswer = false;
            return s;
        }(),
        true,
        { { "start", {}, {}, {}, true }, { "ask and refuse", {}, askMic, { false, true, false }, true },
            { "activate", {}, activate, { false, true, false }, false } } },
    { "without autostart the flags wait for the first activation", screenMissing(false, false), false,
        { { "start", {}, {}, {}, false }, { "activate", {}, activate, { true, false, false }, true } } },
};

// Clears the permission service and workspace that these tests install before the fixture's own
// teardown runs.
class RouterStorePermissionsTest : public StoreFixture {
protected:
    void TearDown() override
    {
        installPermissionService(nullptr);
        installWorkspace(nullptr);
        StoreFixture::TearDown();
    }
};

}

// Every sequence gets a fresh permission service, workspace, engine log and store, so no state
// carries between sequences.
TEST_F(RouterStorePermissionsTest, SequencesSetTheFlagsAndReapplyOnlyOnChange)
{
    for (const auto& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        auto permissions = std::make_shared<SimulatedPermissions>(sequence.atStart);
        installPermissionService(permissions);
        auto workspace = std::make_shared<RecordingWorkspace>();
        installWorkspace(workspace);
        auto engines = std::make_shared<FakeEngineLog>();
        std::vector<std::string> arguments { "tavrine" };
        if (!sequence.autostart)
            arguments.push_back("--no-autostart");
        auto& s = makeStore(fakeEngines(engines), arguments);
        // Read from the start script because only an undecided microphone is expected to issue a
        // real request at the end.
        const bool micUndecided = sequence.atStart.microphone == MicAuthorization::notDetermined;

        for (const auto& step : sequence.steps) {
            SCOPED_TRACE(step.what);
            // A step counts as applied when the engine start count grew during it, whatever the
            // amount.
            const int startsBefore = engines->starts;
            if (step.user)
                step.user(*permissions);
            if (step.action)
                step.action(s);
            else
                s.start();
            // The simulated service answers off the caller's path, so its pending answers must
            // finish and then be delivered before the flags are read.
            permissions->waitForAnswers();
            QCoreApplication::processEvents(); // the microphone's answer
            EXPECT_EQ(
                (Flags { s.screenCaptureDenied(), s.micDenied(), s.permissionNeedsRestart() }), step.flags);
            EXPECT_EQ(engines->starts > startsBefore, step.applied);
        }
        // Only a denied microphone sends the user to the settings; only an open question is asked.
        const bool deniedMic = sequence.atStart.microphone == MicAuthorization::denied;
        EXPECT_EQ(workspace->openedURLs().size(), deniedMic ? 1u : 0u);
        // The restricted sequence also asks, yet expects no request, so asking a restricted
        // microphone must not reach the service.
        EXPECT_EQ(permissions->microphoneRequests() > 0, micUndecided);
        // Destroys the store before the next sequence installs new services.
        store.reset();
    }
}

// Checks that start logs the screen and microphone state, the apps, and the microphone answer
// after it arrives.
TEST_F(RouterStorePermissionsTest, StartAndMicrophoneAnswersAreLogged)
{
    installPermissionService(std::make_shared<SimulatedPermissions>(micAt(MicAuthorization::notDetermined)));
    auto engines = std::make_shared<FakeEngineLog>();
    auto& s = makeStore(fakeEngines(engines));
    s.start();
    s.requestMic();
    // The cast holds only because the service installed above is a SimulatedPermissions.
    static_cast<SimulatedPermissions&>(permissionService()).waitForAnswers();
    QCoreApplication::processEvents();
    const auto log = logText();
    EXPECT_NE(log.find("screen capture granted=true mic=0"), std::string::npos);
    EXPECT_NE(log.find("apps: "), std::string::npos);
    EXPECT_NE(log.find("mic request granted=true"), std::string::npos);
}

// The answer is ready before the store is destroyed but is only delivered by processEvents
// afterwards, so that delivery must find no store and do nothing; the count shows the request went
// out exactly once.
TEST_F(RouterStorePermissionsTest, AnAnswerArrivingAfterTheStoreIsGoneIsDropped)
{
    auto permissions = std::make_shared<SimulatedPermissions>(micAt(MicAuthorization::notDetermined));
    installPermissionService(permissions);
    auto& s = makeStore(fakeEngines(std::make_shared<FakeEngineLog>()));
    s.requestMic();
    permissions->waitForAnswers();
    store.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(permissions->microphoneRequests(), 1);
}
