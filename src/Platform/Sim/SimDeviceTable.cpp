/*
 * Owns the devices in creation order and keeps three hash indexes of raw pointers into them; add
 * fills them, and unindex clears them before eraseIf drops the device.
 */
#include "Platform/Sim/SimDeviceTable.h"

namespace {

template <class Map, class Key> SimDevice* lookup(const Map& map, const Key& key)
{
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

}

SimDevice& SimDeviceTable::add(std::unique_ptr<SimDevice> device)
{
    SimDevice* d = device.get();
    // operator[] overwrites, so a later device with the same id takes over that index entry while
    // the earlier one stays in the list.
    byID_[d->id] = d;
    byUID_[d->uid] = d;
    for (ObjectID s : streamIDs(*d))
        byStream_[s] = d;
    devices_.push_back(std::move(device));
    return *d;
}

void SimDeviceTable::unindex(const SimDevice& device)
{
    byID_.erase(device.id);
    // Only a UID entry still pointing at this device is erased, so a device that has since taken
    // the UID keeps it.
    if (auto it = byUID_.find(device.uid); it != byUID_.end() && it->second == &device)
        byUID_.erase(it);
    for (ObjectID s : streamIDs(device))
        byStream_.erase(s);
}

std::vector<ObjectID> SimDeviceTable::streamIDs(const SimDevice& device) const
{
    std::vector<ObjectID> ids;
    for (const auto* list : { &device.inputs, &device.outputs })
        for (const SimStream& s : *list)
            ids.push_back(s.id);
    if (device.aggregate)
        for (const SimAggregateStream& s : device.aggregate->streams)
            ids.push_back(s.id);
    return ids;
}

SimDevice* SimDeviceTable::byID(ObjectID id) const
{
    return lookup(byID_, id);
}

SimDevice* SimDeviceTable::byUID(const std::string& uid) const
{
    return lookup(byUID_, uid);
}

SimDevice* SimDeviceTable::byStream(ObjectID stream) const
{
    return lookup(byStream_, stream);
}
