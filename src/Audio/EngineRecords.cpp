/*
 * Helpers on the engine records: a pair's distinct source keys, and padding delivery levels to a
 * minimum length.
 */
#include "Audio/EngineRecords.h"

#include <algorithm>

std::vector<std::string> PairSpec::sourceKeys() const
{
    std::vector<std::string> keys;
    for (const auto* side : { &left, &right }) {
        for (const LinkSpec& link : *side) {
            // The linear search keeps first-appearance order: left {a,b} and right {b,c} give a,
            // b, c.
            if (std::find(keys.begin(), keys.end(), link.key) == keys.end())
                keys.push_back(link.key);
        }
    }
    return keys;
}

void DeliveryLevels::pad()
{
    if (levels.size() < minimumEntries)
        levels.resize(minimumEntries, 0.0f);
    if (peak.size() < minimumEntries)
        peak.resize(minimumEntries, 0.0f);
}
