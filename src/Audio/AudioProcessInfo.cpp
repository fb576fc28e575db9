/*
 * Hashes all five fields equality compares, so equal process records hash alike.
 */
#include "Audio/AudioProcessInfo.h"

#include "Audio/HashCombine.h"

size_t std::hash<AudioProcessInfo>::operator()(const AudioProcessInfo& p) const noexcept
{
    return hashCombine(p.objectID, p.pid, p.bundleID, p.name, p.isRunning);
}
