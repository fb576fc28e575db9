// Ids that must be distinct within a list: configs in the store, pairs and monitors within one
// device (port ids and card anchors are made from them), and scenes (they are deleted by id). A
// hand-edited file or scene may repeat one; the first of each id keeps it, every later one gets a
// fresh id, and nothing else changes.
#pragma once

#include "Model/Preset.h"
#include "Model/VirtualDeviceConfig.h"
#include "Platform/Uuid.h"

#include <set>
#include <vector>

namespace RepeatedIds {

// Calls `renewed(item, repeatedID)` for each item that got a fresh id; whether any did.
template <typename Item, typename Renewed> bool renew(std::vector<Item>& items, Renewed renewed)
{
    std::set<Uuid> taken;
    for (const auto& item : items)
        taken.insert(item.id);
    std::set<Uuid> seen;
    bool any = false;
    for (auto& item : items) {
        if (seen.insert(item.id).second)
            continue;
        any = true;
        Uuid fresh = Uuid::random();
        while (taken.contains(fresh))
            fresh = Uuid::random();
        taken.insert(fresh);
        const Uuid repeated = item.id;
        item.id = fresh;
        renewed(item, repeated);
    }
    return any;
}

// The pairs and the monitors of each device; ids shared between devices stay.
void renewWithinDevices(std::vector<VirtualDeviceConfig>& configs);

// A list of devices as the store takes it in (config.json, a scene): the devices' own ids, then
// the pairs and monitors within each.
void renewDevices(std::vector<VirtualDeviceConfig>& configs);

// A list of scenes ("scenes.json", the store's list with imported ones appended); the devices
// within each stay as they are until the scene is applied. Whether any scene got a fresh id.
bool renewScenes(std::vector<Preset>& presets);

}
