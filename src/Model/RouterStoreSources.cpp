// The store's source catalog: the rules of SourceCatalog over the published process and device
// lists, with the process-wide cache of application names.
#include "Model/RouterStore.h"

#include "Audio/AudioSystem.h"
#include "Model/SourceCatalog.h"
#include "Platform/RunningApplications.h"

std::vector<SourceOption> RouterStore::computeSourceOptions()
{
    return SourceCatalog::sourceOptions(processes_, AudioSystem::inputDevices(),
        runningApplications().mainBundlePath(), appNameCache, &RouterStore::displayNameForAppRoot);
}

std::vector<ObjectID> RouterStore::resolveProcessIDs(const std::vector<std::string>& keys) const
{
    return SourceCatalog::resolveProcessIDs(processes_, keys);
}

std::string RouterStore::displayName(const std::string& sourceKey) const
{
    return SourceCatalog::displayName(sourceKey, devices_);
}

bool RouterStore::isSourceActive(const std::string& key) const
{
    return SourceCatalog::isActive(key, processes_);
}

std::optional<std::string> RouterStore::displayNameForAppRoot(const std::string& root)
{
    return SourceCatalog::appRootName(root);
}
