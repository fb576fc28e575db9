#include "Audio/MicPermission.h"

#include "Audio/SettingsPane.h"
#include "Platform/MainQueue.h"
#include "Platform/PermissionService.h"

void MicPermission::request(std::function<void(bool granted)> completion)
{
    // The platform answers on a thread of its own; the caller expects its main thread.
    permissionService().requestMicrophone([completion = std::move(completion)](bool granted) {
        MainQueue::post([completion, granted] { completion(granted); });
    });
}

void MicPermission::openSettings()
{
    SettingsPane::open("x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone");
}
