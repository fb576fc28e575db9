/*
 * Keeps listeners as shared entries in a token-ordered map under one mutex. notify groups matching
 * changes per entry and object under that mutex, then releases it and hands each group to the
 * entry's dispatcher or calls deliver inline. Each entry has its own mutex, a removed flag and the
 * threads now inside its block: deliver checks the flag and registers its thread before the call,
 * and remove sets the flag and waits on idle. Shared ownership keeps an entry alive for deliveries
 * still queued after it has left the map.
 */
#include "Platform/Sim/SimListeners.h"

#include <algorithm>

ListenerToken SimListeners::add(
    ObjectID object, const PropertyAddress& address, Dispatcher dispatcher, ListenerBlock block)
{
    auto entry = std::make_shared<Entry>();
    entry->object = object;
    entry->address = address;
    entry->dispatcher = std::move(dispatcher);
    entry->block = std::move(block);
    std::lock_guard lock(mutex_);
    // Tokens count up from 1 and are not reused; only taking the token and storing the entry need
    // the lock.
    ListenerToken token = next_++;
    entries_[token] = std::move(entry);
    return token;
}

bool SimListeners::remove(ObjectID object, const PropertyAddress& address, ListenerToken token)
{
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(token);
        // The object and address must equal those given to add; the token alone does not remove a
        // listener.
        if (it == entries_.end() || it->second->object != object || !(it->second->address == address))
            return false;
        entry = it->second;
        entries_.erase(it);
    }
    std::unique_lock lock(entry->mutex);
    // Setting removed first stops every delivery that has not reached the block yet, so the wait
    // below only covers blocks already running.
    entry->removed = true;
    const auto self = std::this_thread::get_id();
    // This thread's own entries are ignored, so a block that removes its own listener returns
    // instead of waiting on itself forever.
    entry->idle.wait(lock, [&] {
        return std::all_of(
            entry->delivering.begin(), entry->delivering.end(), [&](auto id) { return id == self; });
    });
    return true;
}

size_t SimListeners::count() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

bool SimListeners::matches(const PropertyAddress& wanted, const PropertyAddress& changed)
{
    return (wanted.selector == SimWildcard::selector || wanted.selector == changed.selector)
        && (wanted.scope == SimWildcard::scope || wanted.scope == changed.scope)
        && (wanted.element == SimWildcard::element || wanted.element == changed.element);
}

void SimListeners::notify(const std::vector<SimChange>& changes)
{
    if (changes.empty())
        return;
    struct Delivery {
        std::shared_ptr<Entry> entry;
        ObjectID object;
        std::vector<PropertyAddress> changed;
    };
    std::vector<Delivery> deliveries;
    {
        std::lock_guard lock(mutex_);
        // Changes to one object that one entry matches merge into a single delivery, each address
        // once: two changes of the same address give one block call with one address.
        for (auto& [token, entry] : entries_) {
            for (const SimChange& change : changes) {
                if (entry->object != change.object || !matches(entry->address, change.address))
                    continue;
                auto it = std::find_if(deliveries.begin(), deliveries.end(),
                    [&](const Delivery& d) { return d.entry == entry && d.object == change.object; });
                if (it == deliveries.end())
                    deliveries.push_back({ entry, change.object, { change.address } });
                else if (std::find(it->changed.begin(), it->changed.end(), change.address)
                    == it->changed.end())
                    it->changed.push_back(change.address);
            }
        }
    }
    // The dispatchers are called with no lock held, so one that runs the closure at once may call
    // add, remove or notify from its block.
    for (Delivery& d : deliveries) {
        if (d.entry->dispatcher) {
            d.entry->dispatcher([entry = d.entry, object = d.object, changed = d.changed] {
                deliver(entry, object, changed);
            });
        } else {
            deliver(d.entry, d.object, d.changed);
        }
    }
}

void SimListeners::deliver(
    const std::shared_ptr<Entry>& entry, ObjectID object, const std::vector<PropertyAddress>& changed)
{
    const auto self = std::this_thread::get_id();
    {
        std::lock_guard lock(entry->mutex);
        // A delivery queued before removal and run after it is dropped here.
        if (entry->removed)
            return;
        entry->delivering.push_back(self);
    }
    entry->block(object, changed);
    {
        std::lock_guard lock(entry->mutex);
        // One occurrence is erased, so a nested delivery on the same thread leaves the outer one
        // still counted.
        entry->delivering.erase(std::find(entry->delivering.begin(), entry->delivering.end(), self));
    }
    // Wakes any remove waiting on this entry to recheck the delivering list.
    entry->idle.notify_all();
}
