/*
 * Keeps the newest levels, peaks and frame count under a mutex. push replaces them, reset empties
 * them and snapshot copies them out. Reserving reservedEntries up front means an assign within
 * that size does not allocate while the lock is held.
 */
#include "Audio/LevelStore.h"

LevelStore::LevelStore()
{
    levels_.reserve(reservedEntries);
    peak_.reserve(reservedEntries);
}

void LevelStore::push(std::span<const float> levels, std::span<const float> peak, int frames)
{
    std::lock_guard guard(lock_);
    levels_.assign(levels.begin(), levels.end());
    peak_.assign(peak.begin(), peak.end());
    frames_ = frames;
}

void LevelStore::reset()
{
    std::lock_guard guard(lock_);
    // clear() keeps the reserved capacity, so a later push still does not allocate.
    levels_.clear();
    peak_.clear();
    frames_ = 0;
}

LevelStore::Snapshot LevelStore::snapshot() const
{
    Snapshot copy;
    // Allocate before taking the lock so the writing callback never waits on the allocator.
    copy.levels.reserve(reservedEntries);
    copy.peak.reserve(reservedEntries);
    std::lock_guard guard(lock_);
    copy.levels.assign(levels_.begin(), levels_.end());
    copy.peak.assign(peak_.begin(), peak_.end());
    copy.frames = frames_;
    return copy;
}
