/*
 * Turns the process list and input devices into source keys and menu options. An application key
 * is a bundle root, the path up to and including ".app". An input key is inputPrefix plus a device
 * UID, and the global key is SourceKey::systemGlobal. sourceOptions, resolveProcessIDs and
 * isActive all map processes through applicationKey, so they agree on which process belongs to
 * which key. sourceOptions also fills the caller's name cache as it resolves names.
 */
#include "Model/SourceCatalog.h"

#include "Audio/AppPaths.h"
#include "Audio/NaturalOrder.h"
#include "Model/SourceKey.h"
#include "Platform/RunningApplications.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

namespace SourceCatalog {

bool isInputKey(const std::string& key)
{
    return key.starts_with(inputPrefix);
}

bool isGlobalKey(const std::string& key)
{
    return key == SourceKey::systemGlobal;
}

bool isApplicationKey(const std::string& key)
{
    // Any other key counts as an application, including the empty string.
    return !isInputKey(key) && !isGlobalKey(key);
}

std::string inputDeviceUID(const std::string& key)
{
    return isInputKey(key) ? key.substr(std::string_view(inputPrefix).size()) : std::string();
}

std::optional<std::string> bundleRoot(const std::string& path)
{
    // The first ".app" wins, so a nested bundle maps to the outer one. Example:
    // "/Applications/X.app/Contents/MacOS/X" gives "/Applications/X.app". Roots under /System/ or
    // /usr/, HAL plug-ins and .driver paths give no key.
    const auto at = path.find(".app");
    if (at == std::string::npos)
        return std::nullopt;
    std::string root = path.substr(0, at + 4);
    if (root.starts_with("/System/") || root.starts_with("/usr/")
        || root.find("/Plug-Ins/HAL/") != std::string::npos || root.find("/.driver/") != std::string::npos)
        return std::nullopt;
    return root;
}

std::optional<std::string> applicationKey(const AudioProcessInfo& process, std::string* appName)
{
    auto& apps = runningApplications();
    std::string path;
    // The running application's bundle path is preferred and the executable path is the fallback.
    // appName is set only when an application record exists.
    if (auto app = apps.application(process.pid)) {
        path = app->bundlePath;
        if (appName)
            *appName = app->localizedName;
    }
    if (path.empty())
        path = apps.executablePath(process.pid).value_or("");
    if (path.empty())
        return std::nullopt;
    return bundleRoot(path);
}

std::string abbreviatingHome(const std::string& path)
{
    std::string home = AppPaths::home().string();
    // Trailing slashes are stripped, and a home of "/" or empty leaves the path alone, since it
    // would match everything. Example: home "/Users/a/" turns "/Users/a/X.app" into "~/X.app".
    // "/Users/ab" does not match because of the slash check.
    while (home.size() > 1 && home.ends_with('/'))
        home.pop_back();
    if (home.empty() || home == "/")
        return path;
    if (path == home)
        return "~";
    if (path.starts_with(home + "/"))
        return "~" + path.substr(home.size());
    return path;
}

std::string bundleFileName(const std::string& root)
{
    // The last component that is not empty: "/Applications/Some App.app/" is still Some App.
    const size_t end = root.find_last_not_of('/');
    if (end == std::string::npos)
        return root;
    const size_t slash = root.rfind('/', end);
    const size_t begin = slash == std::string::npos ? 0 : slash + 1;
    // stem drops ".app". Example: "/Applications/Some App.app/" ends at its last 'p', begins after
    // the preceding slash, and gives "Some App".
    return std::filesystem::path(root.substr(begin, end + 1 - begin)).stem().string();
}

std::vector<SourceOption> sourceOptions(const std::vector<AudioProcessInfo>& processes,
    const std::vector<AudioDeviceInfo>& inputDevices, const std::string& ownBundlePath,
    std::map<std::string, std::string>& nameCache,
    const std::function<std::optional<std::string>(const std::string& root)>& lookUpName)
{
    std::vector<std::string> roots;
    std::map<std::string, std::string> names;
    std::vector<std::string> playing;
    for (const auto& process : processes) {
        std::string appName;
        auto root = applicationKey(process, &appName);
        // Processes without a root are skipped, and so is the program's own bundle.
        if (!root || *root == ownBundlePath)
            continue;
        SourceKey::appendUnique(roots, *root);
        // A name is resolved once per root per call: the cache first, then lookUpName, then the
        // localized name from this process. A found name is written back to the cache. A root left
        // unnamed shows its bundleFileName below.
        if (!names.contains(*root)) {
            std::optional<std::string> name;
            if (auto cached = nameCache.find(*root); cached != nameCache.end())
                name = cached->second;
            if (!name)
                name = lookUpName(*root);
            if (!name && !appName.empty())
                name = appName;
            if (name) {
                nameCache[*root] = *name;
                names[*root] = *name;
            }
        }
        if (process.isRunning)
            SourceKey::appendUnique(playing, *root);
    }

    std::vector<SourceOption> options;
    for (const auto& root : roots) {
        auto name = names.find(root);
        options.push_back(SourceOption { root, name != names.end() ? name->second : bundleFileName(root),
            abbreviatingHome(root), std::ranges::find(playing, root) != playing.end() });
    }
    // Playing sources come first, then natural order by name. The stable sort keeps process order
    // among equals. Input devices are appended after sorting, never playing, in their given order.
    std::ranges::stable_sort(options, [](const SourceOption& a, const SourceOption& b) {
        if (a.isPlaying != b.isPlaying)
            return a.isPlaying;
        return naturalCompare(a.name, b.name) < 0;
    });
    for (const auto& device : inputDevices)
        options.push_back(SourceOption { inputPrefix + device.uid, device.name,
            "音频输入 · " + std::to_string(device.inputChannels) + " ch", false });
    return options;
}

std::vector<ObjectID> resolveProcessIDs(
    const std::vector<AudioProcessInfo>& processes, const std::vector<std::string>& keys)
{
    std::vector<std::string> wanted;
    // Only application keys are looked for. An empty selection returns without walking the
    // processes.
    std::ranges::copy_if(keys, std::back_inserter(wanted), isApplicationKey);
    std::vector<ObjectID> ids;
    if (wanted.empty())
        return ids;
    for (const auto& process : processes) {
        auto root = applicationKey(process);
        // Each object id is added once, even when several keys or repeats match.
        if (root && std::ranges::find(wanted, *root) != wanted.end()
            && std::ranges::find(ids, process.objectID) == ids.end())
            ids.push_back(process.objectID);
    }
    return ids;
}

std::string displayName(const std::string& key, const std::vector<AudioDeviceInfo>& devices)
{
    if (isInputKey(key)) {
        const auto uid = inputDeviceUID(key);
        for (const auto& device : devices)
            if (device.uid == uid)
                return device.name;
        // An input whose device is not listed still gets a generic label.
        return "音频输入";
    }
    if (isGlobalKey(key))
        return "整个系统";
    return bundleFileName(key);
}

bool isActive(const std::string& key, const std::vector<AudioProcessInfo>& processes)
{
    // The global key is active when any process is running at all.
    if (isGlobalKey(key))
        return std::ranges::any_of(processes, [](const AudioProcessInfo& p) { return p.isRunning; });
    return std::ranges::any_of(processes, [&](const AudioProcessInfo& p) {
        if (!p.isRunning)
            return false;
        auto root = applicationKey(p);
        return root && *root == key;
    });
}

std::optional<std::string> appRootName(const std::string& root)
{
    auto& apps = runningApplications();
    const auto bundle = apps.bundle(root);
    const std::string identifier = bundle ? bundle->identifier : std::string();
    // Name order: the localized name of the first running instance with the bundle's identifier,
    // then the bundle's display name, then its name. Without a bundle the result is nullopt.
    if (!identifier.empty()) {
        const auto running = apps.applications(identifier);
        if (!running.empty() && !running.front().localizedName.empty())
            return running.front().localizedName;
    }
    if (bundle) {
        if (!bundle->displayName.empty())
            return bundle->displayName;
        if (!bundle->name.empty())
            return bundle->name;
    }
    return std::nullopt;
}

}
