/*
 * Answers screen-capture and microphone permission questions from a script and counts each
 * request. Screen capture is answered at once. A microphone answer is delivered through its
 * callback on a separate thread, and that thread is joined before the next request and in the
 * destructor.
 */
#include "Platform/Sim/SimulatedPermissions.h"

SimulatedPermissions::SimulatedPermissions(Script script)
    : script_(std::move(script))
{
}

SimulatedPermissions::~SimulatedPermissions()
{
    waitForAnswers();
}

bool SimulatedPermissions::screenCapturePreflight()
{
    std::lock_guard lock(mutex_);
    return script_.screenCaptureGranted;
}

bool SimulatedPermissions::requestScreenCapture()
{
    std::lock_guard lock(mutex_);
    ++screenCaptureRequests_;
    // Without a scripted answer, the request echoes the current grant; a yes turns the grant on
    // only when requestGrantsPreflight is set.
    const bool answer = script_.screenCaptureRequestAnswer.value_or(script_.screenCaptureGranted);
    if (answer && script_.requestGrantsPreflight)
        script_.screenCaptureGranted = true;
    return answer;
}

MicAuthorization SimulatedPermissions::microphoneStatus()
{
    std::lock_guard lock(mutex_);
    return script_.microphone;
}

void SimulatedPermissions::requestMicrophone(std::function<void(bool granted)> answer)
{
    // The previous answer thread must be joined before answering_ is reassigned, since assigning
    // over a joinable std::thread terminates the program.
    waitForAnswers();
    std::lock_guard lock(mutex_);
    ++microphoneRequests_;
    // Only an open question is put to the user; a decided one is answered as it stands.
    bool granted = script_.microphone == MicAuthorization::authorized;
    if (script_.microphone == MicAuthorization::notDetermined) {
        granted = script_.microphoneAnswer;
        script_.microphone = granted ? MicAuthorization::authorized : MicAuthorization::denied;
    }
    // The callback runs on its own thread without mutex_ held.
    answering_ = std::thread([answer = std::move(answer), granted] { answer(granted); });
}

void SimulatedPermissions::setScreenCaptureGranted(bool granted)
{
    std::lock_guard lock(mutex_);
    script_.screenCaptureGranted = granted;
}

void SimulatedPermissions::setMicrophone(MicAuthorization status)
{
    std::lock_guard lock(mutex_);
    script_.microphone = status;
}

void SimulatedPermissions::setScript(Script script)
{
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

int SimulatedPermissions::screenCaptureRequests() const
{
    std::lock_guard lock(mutex_);
    return screenCaptureRequests_;
}

int SimulatedPermissions::microphoneRequests() const
{
    std::lock_guard lock(mutex_);
    return microphoneRequests_;
}

void SimulatedPermissions::waitForAnswers()
{
    // The thread is moved out under the lock and joined outside it, so a callback that calls back
    // into this object does not deadlock.
    std::thread done;
    {
        std::lock_guard lock(mutex_);
        done = std::move(answering_);
    }
    if (done.joinable())
        done.join();
}
