// The running-applications lookup of the platform: applications by process id and by bundle
// identifier, bundles opened at a path, and the executable path of a process.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct RunningApplication {
    pid_t pid = 0;
    std::string localizedName; // may be empty
    std::string bundleIdentifier; // may be empty
    std::string bundlePath; // empty: no bundle location
    std::string activationPolicy; // "regular", "accessory" or "prohibited"
};

struct BundleInfo {
    std::string identifier; // may be empty
    std::string displayName; // "CFBundleDisplayName"; may be empty
    std::string name; // "CFBundleName"; may be empty
};

class RunningApplications {
public:
    virtual ~RunningApplications() = default;
    virtual std::optional<RunningApplication> application(pid_t pid) = 0;
    virtual std::vector<RunningApplication> applications(const std::string& bundleIdentifier) = 0;
    // The kernel's executable path of a process; nothing when the process is unknown.
    virtual std::optional<std::string> executablePath(pid_t pid) = 0;
    // The bundle at a path (an application bundle folder); nothing when there is none.
    virtual std::optional<BundleInfo> bundle(const std::string& path) = 0;
    // This program's own bundle path and identifier.
    virtual std::string mainBundlePath() = 0;
    virtual std::string mainBundleIdentifier() = 0;
};

// The process's current lookup; installed together with the hardware layer.
RunningApplications& runningApplications();
void installRunningApplications(std::shared_ptr<RunningApplications> applications);
