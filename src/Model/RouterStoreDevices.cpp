// Editing whole virtual devices and their source lists, and the one road almost every edit takes.
#include "Model/RouterStore.h"

#include "Model/EditedText.h"

#include <algorithm>

namespace {

// A device with one pair fed by the key's two channels, everything else at its defaults.
VirtualDeviceConfig freshDevice(std::string name, const std::string& key, std::string clockUID)
{
    // Only the name, one pair and the clock are set here; every other field, the id included, is
    // whatever a default-built config holds.
    VirtualDeviceConfig cfg;
    cfg.name = std::move(name);
    cfg.pairs = { ChannelPair::fromSourceKeys({ key }) };
    cfg.clockDeviceUID = std::move(clockUID);
    return cfg;
}

// Matches on the key alone, whatever channel the link takes, so a side holding only the key's
// channel 1 still counts as having it.
bool hasKey(const std::vector<ChannelLink>& links, const std::string& key)
{
    return std::ranges::any_of(links, [&](const ChannelLink& l) { return l.key == key; });
}

}

// Edits a copy of the whole list and hands it to setConfigs, so the stored list is replaced in one
// step. An unknown id does nothing: nothing is saved or applied.
void RouterStore::mutate(const Uuid& id, bool reapply, const ConfigBody& body)
{
    auto it = std::ranges::find_if(configs_, [&](const VirtualDeviceConfig& c) { return c.id == id; });
    if (it == configs_.end())
        return;
    // Taken before the copy so that it addresses the same element in `list`; the body receives
    // only that element, so it cannot change the list's length.
    const auto index = size_t(it - configs_.begin());
    auto list = configs_;
    body(list[index]);
    setConfigs(std::move(list));
    // Saved and re-applied also when the body changed nothing.
    persist();
    if (!reapply)
        return;
    // A copy, not a reference, so apply and stop work on a value that does not live in the vector
    // that setConfigs replaces.
    const VirtualDeviceConfig cfg = configs_[index];
    if (cfg.enabled)
        apply(cfg);
    else
        stop(cfg.id);
}

void RouterStore::addDevice()
{
    // The device is listed, selected and saved before apply runs, so it stays in the list even
    // when apply ends in an error status.
    auto cfg = freshDevice("Tavrine Audio", SourceKey::systemGlobal, defaultClockUID());
    auto list = configs_;
    list.push_back(cfg);
    setConfigs(std::move(list));
    setSelectedID(cfg.id);
    persist();
    apply(cfg);
}

void RouterStore::deleteDevice(const Uuid& device)
{
    const Uuid id = device; // the caller's may live in the list this replaces
    stop(id);
    // stop halts the engine but leaves it in engines_; erasing drops it for good, because this id
    // leaves the list.
    engines_.erase(id);
    auto list = configs_;
    std::erase_if(list, [&](const VirtualDeviceConfig& c) { return c.id == id; });
    setConfigs(std::move(list));
    // Selection falls to the first remaining device, or to none when the list is now empty.
    if (selectedID_ == id)
        setSelectedID(configs_.empty() ? std::nullopt : std::optional(configs_.front().id));
    persist();
}

void RouterStore::rename(const Uuid& id, const std::string& name)
{
    auto clean = EditedText::trimmed(name);
    // A name that is empty or all whitespace is ignored rather than saved.
    if (clean.empty())
        return;
    mutate(id, true, [&](VirtualDeviceConfig& c) { c.name = clean; });
}

void RouterStore::toggleEnabled(const Uuid& id)
{
    mutate(id, true, [](VirtualDeviceConfig& c) { c.enabled = !c.enabled; });
}

void RouterStore::setMuteSources(const Uuid& id, bool on)
{
    mutate(id, true, [on](VirtualDeviceConfig& c) { c.muteSources = on; });
}

void RouterStore::setClock(const Uuid& id, const std::string& uid)
{
    mutate(id, true, [&](VirtualDeviceConfig& c) { c.clockDeviceUID = uid; });
}

void RouterStore::splitBySource(const Uuid& device)
{
    const Uuid id = device; // the caller's may live in the list this replaces
    const auto original = config(id);
    if (!original)
        return;
    const auto keys = original->allSourceKeys();
    if (keys.size() < 2)
        return;
    // Each key gets its own device with the original's clock and mute setting, added and applied
    // one at a time. The original keeps running until the mutate below disables it and mutate's
    // re-apply stops it.
    for (const auto& key : keys) {
        auto cfg = freshDevice("Tavrine · " + displayName(key), key, original->clockDeviceUID);
        cfg.muteSources = original->muteSources;
        auto list = configs_;
        list.push_back(cfg);
        setConfigs(std::move(list));
        apply(cfg);
    }
    mutate(id, true, [](VirtualDeviceConfig& c) { c.enabled = false; });
    // After the loop the last entry is the device made for the last key.
    setSelectedID(configs_.back().id);
    persist();
}

void RouterStore::addSource(const Uuid& id, const std::string& key)
{
    mutate(id, true, [&](VirtualDeviceConfig& c) {
        SourceKey::appendUnique(c.sources, key);
        if (c.pairs.empty())
            return;
        // A side that already takes any channel of the key is left as it is.
        auto& first = c.pairs.front();
        // Left takes channel 0 and right takes channel 1. Example: left holds {k,1} and right
        // holds nothing, so left is untouched and right gets {k,1}.
        if (!hasKey(first.linksL, key))
            first.linksL.push_back({ key, 0 });
        if (!hasKey(first.linksR, key))
            first.linksR.push_back({ key, 1 });
    });
}

void RouterStore::addSourceToPair(const Uuid& id, const Uuid& pairID, const std::string& key)
{
    mutate(id, true, [&](VirtualDeviceConfig& c) {
        SourceKey::appendUnique(c.sources, key);
        auto pair = std::ranges::find_if(c.pairs, [&](const ChannelPair& p) { return p.id == pairID; });
        // With an unknown pair id the key is still added to sources, and the config is saved and
        // re-applied.
        if (pair == c.pairs.end())
            return;
        // Its left channel into the left side and its right into the right; links already there stay.
        const ChannelLink left { key, 0 };
        const ChannelLink right { key, 1 };
        // Compares the whole link, key and channel, unlike addSource. Example: left holds {k,1},
        // so {k,0} is added and left now takes both channels of k.
        if (std::ranges::find(pair->linksL, left) == pair->linksL.end())
            pair->linksL.push_back(left);
        if (std::ranges::find(pair->linksR, right) == pair->linksR.end())
            pair->linksR.push_back(right);
    });
}

void RouterStore::removeSource(const Uuid& id, const std::string& key)
{
    mutate(id, true, [&](VirtualDeviceConfig& c) {
        // The key leaves every place it appears; pairs left with no links stay in the list.
        std::erase(c.sources, key);
        std::erase(c.disabledSources, key);
        c.sourceGains.erase(key);
        const auto ofKey = [&](const ChannelLink& l) { return l.key == key; };
        for (auto& pair : c.pairs) {
            std::erase_if(pair.linksL, ofKey);
            std::erase_if(pair.linksR, ofKey);
        }
    });
}

// Only list membership flips here. apply skips a disabled key both as a source and in every pair's
// links.
void RouterStore::toggleSourceEnabled(const Uuid& id, const std::string& key)
{
    mutate(id, true, [&](VirtualDeviceConfig& c) {
        auto listed = std::ranges::find(c.disabledSources, key);
        if (listed != c.disabledSources.end())
            c.disabledSources.erase(listed);
        else
            c.disabledSources.push_back(key);
    });
}
