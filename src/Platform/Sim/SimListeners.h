// Property listeners of the simulated machine. Deliveries go through each listener's dispatcher
// (inline when it has none); no lock is held while a block runs, and removal waits until no
// delivery of that listener is running, except one on the removing thread itself.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/HardwareLayer.h"

namespace SimWildcard {
constexpr FourCharCode selector = fourCC("****");
constexpr FourCharCode scope = fourCC("****");
constexpr uint32_t element = 0xFFFFFFFF;
}

struct SimChange {
    ObjectID object = 0;
    PropertyAddress address;
};

class SimListeners {
public:
    ListenerToken add(
        ObjectID object, const PropertyAddress& address, Dispatcher dispatcher, ListenerBlock block);
    // False when no such listener exists.
    bool remove(ObjectID object, const PropertyAddress& address, ListenerToken token);
    // Hands every matching listener its changes (grouped per object) to its dispatcher.
    void notify(const std::vector<SimChange>& changes);
    size_t count() const;

private:
    struct Entry {
        ObjectID object = 0;
        PropertyAddress address;
        Dispatcher dispatcher;
        ListenerBlock block;
        std::mutex mutex;
        std::condition_variable idle;
        bool removed = false;
        std::vector<std::thread::id> delivering;
    };
    static void deliver(
        const std::shared_ptr<Entry>& entry, ObjectID object, const std::vector<PropertyAddress>& changed);
    static bool matches(const PropertyAddress& wanted, const PropertyAddress& changed);

    mutable std::mutex mutex_;
    ListenerToken next_ = 1;
    std::map<ListenerToken, std::shared_ptr<Entry>> entries_;
};
