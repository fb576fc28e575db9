// One device callback. The running flag and the in-flight count let stop and destroy wait for a
// call in progress without holding any lock while the block runs.
#pragma once

#include <atomic>
#include <memory>

#include "Platform/HardwareLayer.h"

struct SimIOProc {
    IOProcID id = 0;
    ObjectID device = 0;
    std::shared_ptr<IOBlock> block;
    bool started = false; // guarded by the machine's lock
    std::atomic<bool> running { false };
    std::atomic<int> calls { 0 };
};
