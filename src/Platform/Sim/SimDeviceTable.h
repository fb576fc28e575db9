// The devices of the simulated machine in creation order, found by id, UID or stream id without a
// search, so that a machine of thousands of devices answers a property read as fast as a small one.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Sim/SimDevice.h"

class SimDeviceTable {
public:
    using List = std::vector<std::unique_ptr<SimDevice>>;

    // UIDs are unique; a device's streams must have their ids already.
    SimDevice& add(std::unique_ptr<SimDevice> device);
    // Removes the devices (present or not) the predicate picks.
    template <class Predicate> void eraseIf(Predicate pick)
    {
        for (auto& d : devices_)
            if (pick(d))
                unindex(*d);
        std::erase_if(devices_, pick);
    }

    SimDevice* byID(ObjectID id) const; // present or not
    SimDevice* byUID(const std::string& uid) const;
    SimDevice* byStream(ObjectID stream) const; // the device owning the stream, aggregates included

    List::const_iterator begin() const { return devices_.begin(); }
    List::const_iterator end() const { return devices_.end(); }

private:
    void unindex(const SimDevice& device);
    std::vector<ObjectID> streamIDs(const SimDevice& device) const;

    List devices_;
    std::unordered_map<ObjectID, SimDevice*> byID_;
    std::unordered_map<ObjectID, SimDevice*> byStream_;
    std::unordered_map<std::string, SimDevice*> byUID_;
};
