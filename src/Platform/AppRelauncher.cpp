/*
 * Keeps the process-wide AppRelauncher in a ServiceSlot, a RecordingRelauncher until one is
 * installed. SelfRelauncher starts a detached copy of an executable with an argument list and
 * leaves ending this instance to the quit hook it was given. By default these are /proc/self/exe
 * and this process's own arguments. Starting and quitting are separate calls, so the caller
 * decides their order.
 */
#include "Platform/AppRelauncher.h"

#include "Platform/DetachedLaunch.h"
#include "Platform/ServiceSlot.h"

#include <fstream>
#include <iterator>

namespace {
ServiceSlot<AppRelauncher> appRelauncherSlot;
}

bool RecordingRelauncher::startNewInstance()
{
    std::lock_guard lock(mutex_);
    requests_.push_back("start");
    return true;
}

void RecordingRelauncher::quit()
{
    std::lock_guard lock(mutex_);
    requests_.push_back("quit");
}

std::vector<std::string> RecordingRelauncher::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

SelfRelauncher::SelfRelauncher(std::function<void()> quit)
    // The kernel's link to our own image still works when the file was moved or replaced.
    : SelfRelauncher("/proc/self/exe", ownArguments(), std::move(quit))
{
}

SelfRelauncher::SelfRelauncher(
    std::string executable, std::vector<std::string> argv, std::function<void()> quit)
    : executable_(std::move(executable))
    , argv_(std::move(argv))
    , quit_(std::move(quit))
{
}

bool SelfRelauncher::startNewInstance()
{
    // Counts as started whenever launchDetached reports a positive process id.
    return launchDetached(executable_, argv_).pid > 0;
}

void SelfRelauncher::quit()
{
    // An empty hook makes quit() do nothing.
    if (quit_)
        quit_();
}

std::vector<std::string> SelfRelauncher::ownArguments()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    // A file that cannot be opened gives no bytes and so an empty argument list.
    const std::string bytes { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
    // Arguments end with a zero byte each.
    std::vector<std::string> argv;
    size_t begin = 0;
    // Only zero-ended arguments are kept: "a\0bc\0" gives "a" and "bc", and bytes after the last
    // zero byte are dropped.
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0') {
            argv.push_back(bytes.substr(begin, i - begin));
            begin = i + 1;
        }
    return argv;
}

AppRelauncher& appRelauncher()
{
    return appRelauncherSlot.getOrInstall([] { return std::make_shared<RecordingRelauncher>(); });
}

void installAppRelauncher(std::shared_ptr<AppRelauncher> relauncher)
{
    appRelauncherSlot.install(std::move(relauncher));
}
