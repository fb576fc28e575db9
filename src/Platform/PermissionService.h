// The platform's privacy permissions: screen and system-audio recording access (needed for process
// taps) and microphone access (needed to capture input devices).
#pragma once

#include <functional>
#include <memory>

// The platform's authorisation codes for the microphone.
enum class MicAuthorization : int { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

class PermissionService {
public:
    virtual ~PermissionService() = default;
    // Whether screen-capture access is granted now, without asking.
    virtual bool screenCapturePreflight() = 0;
    // Asks the user when the question is still open; whether access is granted.
    virtual bool requestScreenCapture() = 0;
    virtual MicAuthorization microphoneStatus() = 0;
    // Asks for microphone access; the answer arrives once, on a thread of the service's own.
    virtual void requestMicrophone(std::function<void(bool granted)> answer) = 0;
};

// The process's current service; without one installed, a SimulatedPermissions that grants
// everything.
PermissionService& permissionService();
void installPermissionService(std::shared_ptr<PermissionService> service);
