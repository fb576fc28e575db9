// Source keys and the rules that turn the machine's audio processes into offered sources: the
// bundle-root rule, the offered list with its order, process lookup by key and display names.
// Pure functions over the lists they are given; the store feeds them its published lists.
#pragma once

#include "Audio/AudioDeviceInfo.h"
#include "Audio/AudioProcessInfo.h"
#include "Model/SourceOption.h"
#include "Platform/HardwareLayer.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace SourceCatalog {

inline constexpr const char* inputPrefix = "input:";

bool isInputKey(const std::string& key);
bool isGlobalKey(const std::string& key);
// Neither an input nor the whole system.
bool isApplicationKey(const std::string& key);
// The device UID of an "input:" key.
std::string inputDeviceUID(const std::string& key);

// The path up to and including its first ".app", unless that root is a system location or a
// driver; nothing when the path holds no ".app".
std::optional<std::string> bundleRoot(const std::string& path);

// The application key of a process: its running application's bundle location, else the
// executable path the kernel reports, through bundleRoot(). `appName` receives the running
// application's own name when there is one.
std::optional<std::string> applicationKey(const AudioProcessInfo& process, std::string* appName = nullptr);

// "~" for the home folder at the start of a path.
std::string abbreviatingHome(const std::string& path);
// "/a/Some App.app" gives "Some App".
std::string bundleFileName(const std::string& root);

// The offered sources: applications (playing first, then by name; never `ownBundlePath`), then one
// entry per hardware input. Names come from `nameCache`, else from `lookUpName`; found names are
// added to the cache.
std::vector<SourceOption> sourceOptions(const std::vector<AudioProcessInfo>& processes,
    const std::vector<AudioDeviceInfo>& inputDevices, const std::string& ownBundlePath,
    std::map<std::string, std::string>& nameCache,
    const std::function<std::optional<std::string>(const std::string& root)>& lookUpName);

// Process objects of every listed process that belongs to one of the application keys; each once.
std::vector<ObjectID> resolveProcessIDs(
    const std::vector<AudioProcessInfo>& processes, const std::vector<std::string>& keys);

std::string displayName(const std::string& key, const std::vector<AudioDeviceInfo>& devices);
bool isActive(const std::string& key, const std::vector<AudioProcessInfo>& processes);

// The name an application bundle shows: a running application's name for its identifier, else the
// bundle's display name or name entry.
std::optional<std::string> appRootName(const std::string& root);

}
