// Relaunching a single-instance program: the lock is given up before the new copy starts, or the
// new copy would find this one still holding it, ask it to come forward and end, and this one
// would then quit, leaving nothing running.
#pragma once

#include "Platform/AppRelauncher.h"

class SingleInstance;

class InstanceRelauncher : public SelfRelauncher {
public:
    // This program again, with the arguments it was started with.
    InstanceRelauncher(SingleInstance& instance, std::function<void()> quit);
    InstanceRelauncher(SingleInstance& instance, std::string executable, std::vector<std::string> argv,
        std::function<void()> quit);

    bool startNewInstance() override;

private:
    SingleInstance& instance_;
};
