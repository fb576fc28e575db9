// Editing the routing inside one device: which source channels feed which side of which pair.
#include "Model/RouterStore.h"

#include <algorithm>

namespace {

ChannelPair* findPair(VirtualDeviceConfig& c, const Uuid& pairID)
{
    auto it = std::ranges::find_if(c.pairs, [&](const ChannelPair& p) { return p.id == pairID; });
    return it == c.pairs.end() ? nullptr : &*it;
}

// 0 is the left side; any other number the right.
std::vector<ChannelLink>& side(ChannelPair& pair, int outChannel)
{
    return outChannel == 0 ? pair.linksL : pair.linksR;
}

}

void RouterStore::toggleSource(const Uuid& id, const Uuid& pairID, const std::string& key)
{
    // The whole edit runs inside mutate for device id. An unknown pairID leaves the config as it
    // was.
    mutate(id, true, [&](VirtualDeviceConfig& c) {
        auto* pair = findPair(c, pairID);
        if (!pair)
            return;
        const auto ofKey = [&](const ChannelLink& l) { return l.key == key; };
        // A source counts as present when any link on either side carries its key, whatever its
        // source channel. Every link with that key is then erased from both sides. Otherwise the
        // source is added as stereo: source channel 0 to the left, 1 to the right. Example: with
        // only {k,1} on the right, one toggle removes it, and the next adds {k,0} left and {k,1}
        // right.
        if (std::ranges::any_of(pair->linksL, ofKey) || std::ranges::any_of(pair->linksR, ofKey)) {
            std::erase_if(pair->linksL, ofKey);
            std::erase_if(pair->linksR, ofKey);
        } else {
            pair->linksL.push_back({ key, 0 });
            pair->linksR.push_back({ key, 1 });
        }
    });
}

void RouterStore::toggleLink(
    const Uuid& id, const Uuid& pairID, int outChannel, const std::string& key, int sourceChannel)
{
    mutate(id, true, [&](VirtualDeviceConfig& c) {
        auto* pair = findPair(c, pairID);
        if (!pair)
            return;
        auto& links = side(*pair, outChannel);
        const ChannelLink link { key, sourceChannel };
        // Key and source channel are compared together, so {k,0} and {k,1} on one side toggle
        // independently. Only the first equal link is erased.
        if (auto it = std::ranges::find(links, link); it != links.end())
            links.erase(it);
        else
            links.push_back(link);
    });
}

void RouterStore::moveSourceLink(
    const Uuid& id, const std::string& key, int sourceChannel, const Uuid& toPair, int outChannel)
{
    mutate(id, true, [&](VirtualDeviceConfig& c) {
        if (c.pairs.empty())
            return;
        const ChannelLink link { key, sourceChannel };
        // The link is taken off every side of every pair first, so after the move it sits only on
        // the target side. If toPair is not found, the link ends up unrouted.
        for (auto& pair : c.pairs) {
            std::erase(pair.linksL, link);
            std::erase(pair.linksR, link);
        }
        if (auto* target = findPair(c, toPair))
            side(*target, outChannel).push_back(link);
    });
}

void RouterStore::clearChannel(const Uuid& id, const Uuid& pairID, int outChannel)
{
    mutate(id, true, [&](VirtualDeviceConfig& c) {
        if (auto* pair = findPair(c, pairID))
            side(*pair, outChannel).clear();
    });
}

void RouterStore::addPair(const Uuid& id)
{
    const int limit = maxPairs(id);
    mutate(id, true, [&](VirtualDeviceConfig& c) {
        // The limit is read from pairLimit before mutate runs. A config already at or above it
        // gets no new pair.
        if (int(c.pairs.size()) >= limit)
            return;
        // The new pair starts wired like the last one.
        ChannelPair pair
            = c.pairs.empty() ? ChannelPair::fromSourceKeys({ SourceKey::systemGlobal }) : c.pairs.back();
        // The copy gets a fresh id so findPair and removePair can tell it from its model. Its
        // links stay identical.
        pair.id = Uuid::random();
        c.pairs.push_back(std::move(pair));
    });
}

void RouterStore::removePair(const Uuid& id, const Uuid& pairID)
{
    mutate(id, true, [&](VirtualDeviceConfig& c) {
        auto it = std::ranges::find_if(c.pairs, [&](const ChannelPair& p) { return p.id == pairID; });
        if (it == c.pairs.end())
            return;
        // Each pair owns two sides. Example: removing one of 3 pairs leaves sides 0 to 3, so
        // monitors routed to side 4 or 5 are unrouted.
        c.pairs.erase(it);
        // Lower channels are not renumbered; a side beyond the pairs left goes silent.
        for (auto& monitor : c.monitors)
            monitor.unrouteSidesBeyond(int64_t(c.pairs.size()) * 2);
    });
}
