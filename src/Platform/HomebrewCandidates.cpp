/*
 * Keeps an optional replacement list behind one mutex: list() returns a copy of the replacement
 * while one is set, otherwise the two built-in paths, and restore() drops the replacement.
 */
#include "Platform/HomebrewCandidates.h"

#include <mutex>
#include <optional>

namespace {

std::mutex mutex;
std::optional<std::vector<std::filesystem::path>> replaced;

}

namespace HomebrewCandidates {

std::vector<std::filesystem::path> list()
{
    std::lock_guard lock(mutex);
    if (replaced)
        return *replaced;
    return { "/opt/homebrew/bin/brew", "/usr/local/bin/brew" };
}

void replace(std::vector<std::filesystem::path> candidates)
{
    std::lock_guard lock(mutex);
    replaced = std::move(candidates);
}

void restore()
{
    std::lock_guard lock(mutex);
    replaced.reset();
}

}
