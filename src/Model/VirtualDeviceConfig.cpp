/*
 * Derives key lists from the configured sources and channel pairs; neither method changes the
 * configuration.
 */
#include "Model/VirtualDeviceConfig.h"

#include <algorithm>

std::vector<std::string> VirtualDeviceConfig::allSourceKeys() const
{
    std::vector<std::string> keys;
    // Sources go first, so a key also linked by a pair keeps its card position.
    for (const auto& key : sources)
        SourceKey::appendUnique(keys, key);
    for (const auto& pair : pairs)
        for (const auto& key : pair.sourceKeys())
            SourceKey::appendUnique(keys, key);
    return keys;
}

bool VirtualDeviceConfig::isLinked(const std::string& key) const
{
    return std::any_of(pairs.begin(), pairs.end(), [&](const ChannelPair& pair) {
        const auto keys = pair.sourceKeys();
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    });
}
