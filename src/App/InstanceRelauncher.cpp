/*
 * Wraps SelfRelauncher so that starting a new copy first gives up the single-instance hold, then
 * leaves the start itself to the base class.
 */
#include "App/InstanceRelauncher.h"

#include "App/SingleInstance.h"

InstanceRelauncher::InstanceRelauncher(SingleInstance& instance, std::function<void()> quit)
    : SelfRelauncher(std::move(quit))
    , instance_(instance)
{
}

InstanceRelauncher::InstanceRelauncher(SingleInstance& instance, std::string executable,
    std::vector<std::string> argv, std::function<void()> quit)
    : SelfRelauncher(std::move(executable), std::move(argv), std::move(quit))
    , instance_(instance)
{
}

bool InstanceRelauncher::startNewInstance()
{
    // This copy quits right after, whether or not the new one started.
    instance_.release();
    // The result is the base's; the hold stays released even when the start fails.
    return SelfRelauncher::startNewInstance();
}
