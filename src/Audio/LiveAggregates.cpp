/*
 * Keeps a process-wide set of UIDs behind one mutex; adding twice stores one entry, and removing
 * an absent UID does nothing.
 */
#include "Audio/LiveAggregates.h"

#include <mutex>
#include <set>

namespace {
std::mutex mutex;
std::set<std::string>& uids()
{
    // Built on first use.
    static std::set<std::string> live;
    return live;
}
}

void LiveAggregates::add(const std::string& uid)
{
    std::lock_guard lock(mutex);
    uids().insert(uid);
}

void LiveAggregates::remove(const std::string& uid)
{
    std::lock_guard lock(mutex);
    uids().erase(uid);
}

bool LiveAggregates::contains(const std::string& uid)
{
    std::lock_guard lock(mutex);
    return uids().count(uid) != 0;
}
