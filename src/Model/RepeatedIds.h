// Ids that must be distinct within a list: configs in the store, pairs and monitors within one
// device (port ids and card anchors are made from them). A hand-edited file or scene may repeat one;
// the first of each id keeps it, every later one gets a fresh id, and nothing else changes.
#pragma once

#include "Model/VirtualDeviceConfig.h"
#include "Platform/Uuid.h"

#include <set>
#include <vector>

namespace RepeatedIds {

// Calls `renewed(item, repeatedID)` for each item that got a fresh id.
template <typename Item, typename Renewed> void renew(std::vector<Item>& items, Renewed renewed)
{
    std::set<Uuid> taken;
    for (const auto& item : items)
        taken.insert(item.id);
    std::set<Uuid> seen;
    for (auto& item : items) {
        if (seen.insert(item.id).second)
            continue;
        Uuid fresh = Uuid::random();
        while (taken.contains(fresh))
            fresh = Uuid::random();
        taken.insert(fresh);
        const Uuid repeated = item.id;
        item.id = fresh;
        renewed(item, repeated);
    }
}

// The pairs and the monitors of each device; ids shared between devices stay.
void renewWithinDevices(std::vector<VirtualDeviceConfig>& configs);

// A list of devices as the store takes it in (config.json, a scene): the devices' own ids, then
// the pairs and monitors within each.
void renewDevices(std::vector<VirtualDeviceConfig>& configs);

}
