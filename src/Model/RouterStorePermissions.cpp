// Permissions in the store: read at start and on every activation, asked for from the banners;
// every enabled config is applied again when the picture changes, so that engines that failed for
// lack of access start once access is there.
#include "Model/RouterStore.h"

#include "Audio/Log.h"
#include "Audio/MicPermission.h"
#include "Model/EventLoopQueue.h"
#include "Platform/PermissionService.h"

#include <QPointer>

namespace {

const char* text(bool value)
{
    return value ? "true" : "false";
}

}

void RouterStore::requestPermissionThenApply()
{
    auto& permissions = permissionService();
    const bool granted = permissions.screenCapturePreflight();
    const auto mic = permissions.microphoneStatus();
    publish(screenCaptureDenied_, !granted, &RouterStore::screenCaptureDeniedChanged);
    Log::write(std::string("screen capture granted=") + text(granted) + " mic=" + std::to_string(int(mic)));

    publish(availableSources_, computeSourceOptions(), &RouterStore::availableSourcesChanged);
    std::string names;
    for (size_t i = 0; i < availableSources_.size(); ++i)
        names += (i ? ", " : "") + availableSources_[i].name + (availableSources_[i].isPlaying ? "▶" : "");
    Log::write("apps: " + names);

    publish(micDenied_, mic == MicAuthorization::denied, &RouterStore::micDeniedChanged);
    applyAll();
}

void RouterStore::permissionMayHaveChanged()
{
    auto& permissions = permissionService();
    const bool micAuthorized = permissions.microphoneStatus() == MicAuthorization::authorized;
    const bool granted = permissions.screenCapturePreflight();
    if (micDenied_ == !micAuthorized && screenCaptureDenied_ == !granted)
        return;
    publish(micDenied_, !micAuthorized, &RouterStore::micDeniedChanged);
    publish(screenCaptureDenied_, !granted, &RouterStore::screenCaptureDeniedChanged);
    if (granted)
        publish(permissionNeedsRestart_, false, &RouterStore::permissionNeedsRestartChanged);
    applyAll();
}

void RouterStore::requestScreenCapture()
{
    auto& permissions = permissionService();
    const bool granted = permissions.requestScreenCapture();
    publish(screenCaptureDenied_, !permissions.screenCapturePreflight(),
        &RouterStore::screenCaptureDeniedChanged);
    // Granted, but this process does not see it yet: it takes a relaunch.
    publish(permissionNeedsRestart_, granted && screenCaptureDenied_,
        &RouterStore::permissionNeedsRestartChanged);
    applyAll();
}

void RouterStore::requestMic()
{
    switch (permissionService().microphoneStatus()) {
    case MicAuthorization::denied:
        MicPermission::openSettings();
        return;
    case MicAuthorization::restricted:
    case MicAuthorization::authorized:
        publish(micDenied_, false, &RouterStore::micDeniedChanged);
        return;
    case MicAuthorization::notDetermined:
        break;
    }
    // The answer comes back through the main queue.
    EventLoopQueue::install();
    QPointer<RouterStore> self(this);
    MicPermission::request([self](bool granted) {
        if (!self)
            return;
        Log::write(std::string("mic request granted=") + text(granted));
        self->publish(self->micDenied_, !granted, &RouterStore::micDeniedChanged);
        self->applyAll();
    });
}
