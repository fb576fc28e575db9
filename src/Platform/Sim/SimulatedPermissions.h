// The permissions of the simulated machine: everything granted unless a test scripts otherwise.
// A screen-capture request can be answered "granted" while the preflight keeps saying no, the way
// a running process does not see access granted to it until it is relaunched.
#pragma once

#include "Platform/PermissionService.h"

#include <mutex>
#include <optional>
#include <thread>

class SimulatedPermissions : public PermissionService {
public:
    struct Script {
        bool screenCaptureGranted = true;
        // What a screen-capture request answers; none: the current grant.
        std::optional<bool> screenCaptureRequestAnswer;
        // Whether a request that answers yes also makes the preflight say yes.
        bool requestGrantsPreflight = true;
        MicAuthorization microphone = MicAuthorization::authorized;
        // The user's answer to a microphone question; the status follows it.
        bool microphoneAnswer = true;
    };

    SimulatedPermissions() = default;
    explicit SimulatedPermissions(Script script);
    ~SimulatedPermissions() override;

    bool screenCapturePreflight() override;
    bool requestScreenCapture() override;
    MicAuthorization microphoneStatus() override;
    void requestMicrophone(std::function<void(bool granted)> answer) override;

    // The user changing a grant in the system settings.
    void setScreenCaptureGranted(bool granted);
    void setMicrophone(MicAuthorization status);
    void setScript(Script script);

    int screenCaptureRequests() const;
    int microphoneRequests() const;
    // Waits until every microphone answer has been handed over.
    void waitForAnswers();

private:
    mutable std::mutex mutex_;
    Script script_;
    int screenCaptureRequests_ = 0;
    int microphoneRequests_ = 0;
    std::thread answering_;
};
