// Permissions in the store. Until the permission services exist this file only keeps start-up
// and activation working: the sources are read, logged and every enabled config is applied.
#include "Model/RouterStore.h"

#include "Audio/Log.h"

void RouterStore::requestPermissionThenApply()
{
    publish(availableSources_, computeSourceOptions(), &RouterStore::availableSourcesChanged);
    std::string names;
    for (size_t i = 0; i < availableSources_.size(); ++i)
        names += (i ? ", " : "") + availableSources_[i].name + (availableSources_[i].isPlaying ? "▶" : "");
    Log::write("apps: " + names);
    applyAll();
}

void RouterStore::permissionMayHaveChanged() { }
