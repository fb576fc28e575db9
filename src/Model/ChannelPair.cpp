/*
 * Builds pairs from source keys and lists the keys a pair reads.
 */
#include "Model/ChannelPair.h"

#include "Model/SourceKey.h"

ChannelPair ChannelPair::fromSourceKeys(const std::vector<std::string>& keys)
{
    ChannelPair pair;
    for (const auto& key : keys) {
        pair.linksL.push_back({ key, 0 });
        pair.linksR.push_back({ key, 1 });
    }
    return pair;
}

std::vector<std::string> ChannelPair::sourceKeys() const
{
    std::vector<std::string> keys;
    // Left side first, so linksL {a, b} with linksR {b, c} gives a, b, c.
    for (const auto* side : { &linksL, &linksR })
        for (const auto& link : *side)
            SourceKey::appendUnique(keys, link.key);
    return keys;
}
