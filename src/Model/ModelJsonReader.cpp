// Reading the stored model.
#include "Model/ModelJson.h"

#include "Model/MonitorVolume.h"
#include "Model/ReferenceDate.h"
#include "Model/UnitGain.h"

#include <cmath>
#include <limits>

using nlohmann::json;

namespace {

// Every reader error ends here with a dotted path such as "config.pairs[].id: not a UUID";
// decodeList catches it and turns the whole text into none.
[[noreturn]] void fail(const std::string& what)
{
    throw ModelFormatError(what);
}

// No conversion is done: a number or a Boolean where a string belongs fails.
std::string readString(const json& value, const std::string& what)
{
    if (!value.is_string())
        fail(what + ": expected a string");
    return value.get<std::string>();
}

bool readBool(const json& value, const std::string& what)
{
    if (!value.is_boolean())
        fail(what + ": expected true or false");
    return value.get<bool>();
}

// Integers pass too, since they are JSON numbers; a value that reads as infinite or NaN fails.
double readDouble(const json& value, const std::string& what)
{
    if (!value.is_number())
        fail(what + ": expected a number");
    const double number = value.get<double>();
    if (!std::isfinite(number))
        fail(what + ": number out of range");
    return number;
}

// Any JSON number that is exactly a signed 64-bit integer (2.0 counts, 2.5 does not).
int64_t readInteger(const json& value, const std::string& what)
{
    // nlohmann stores a parsed non-negative integer as unsigned, so this branch sees only negative
    // ones.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<int64_t>();
    if (value.is_number_unsigned()) {
        // 9223372036854775807 still reads, and one more fails as out of range.
        if (value.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))
            fail(what + ": integer out of range");
        return int64_t(value.get<uint64_t>());
    }
    // 2.0 reads as 2, while 2.5 or 1e19 falls through to the failure below.
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 2^63 is the first double above the int64 range.
        if (std::isfinite(number) && number == std::trunc(number) && number >= -9223372036854775808.0
            && number < 9223372036854775808.0)
            return int64_t(number);
    }
    // Strings, Booleans, fractions and out-of-range floats all end here.
    fail(what + ": expected an integer");
}

// The value must be a string first, then one that Uuid::parse accepts.
Uuid readUuid(const json& value, const std::string& what)
{
    const auto parsed = Uuid::parse(readString(value, what));
    if (!parsed)
        fail(what + ": not a UUID");
    return *parsed;
}

// Element paths get "[]" without an index, such as "config.pairs[]"; the first bad element fails
// the whole list.
template <typename Item, typename ReadItem>
std::vector<Item> readList(const json& value, const std::string& what, ReadItem readItem)
{
    if (!value.is_array())
        fail(what + ": expected a list");
    std::vector<Item> items;
    items.reserve(value.size());
    for (const auto& element : value)
        items.push_back(readItem(element, what + "[]"));
    return items;
}

std::vector<std::string> readKeys(const json& value, const std::string& what)
{
    return readList<std::string>(value, what, readString);
}

// The keys of one JSON object; a key holding null reads as missing.
class Fields {
public:
    // Rejecting non-objects here lets find() and the other members assume an object. Fields keeps
    // a reference, so the JSON must outlive it.
    Fields(const json& object, std::string what)
        : object_(object)
        , what_(std::move(what))
    {
        if (!object_.is_object())
            fail(what_ + ": expected an object");
    }

    // A null key returns nullptr, which get() treats as absent and require() as missing.
    const json* find(const char* key) const
    {
        const auto it = object_.find(key);
        return it == object_.end() || it->is_null() ? nullptr : &*it;
    }

    // The reader applied to a present key, else the fallback.
    template <typename Value, typename Read> Value get(const char* key, Read read, Value fallback) const
    {
        // Only an absent or null key uses the fallback; a present key of the wrong type still
        // fails. The fallback is computed before the call, so Uuid::random() runs even when an id
        // is stored.
        const json* value = find(key);
        return value ? Value(read(*value, path(key))) : std::move(fallback);
    }

    // The reader applied to a key that must be there.
    template <typename Read> auto require(const char* key, Read read) const
    {
        const json* value = find(key);
        if (!value)
            fail(path(key) + ": missing");
        return read(*value, path(key));
    }

    std::string path(const char* key) const { return what_ + "." + key; }

private:
    const json& object_;
    std::string what_;
};

// Both keys are required and the channel must be a whole number.
ChannelLink readLinkAt(const json& value, const std::string& what)
{
    const Fields fields(value, what);
    return { fields.require("key", readString), fields.require("channel", readInteger) };
}

std::vector<ChannelLink> readLinks(const json& value, const std::string& what)
{
    return readList<ChannelLink>(value, what, readLinkAt);
}

ChannelPair readPairAt(const json& value, const std::string& what)
{
    const Fields fields(value, what);
    ChannelPair pair;
    // A missing id gets a fresh random one, which differs on each load until the list is saved
    // again.
    pair.id = fields.get("id", readUuid, Uuid::random());
    const auto olderKeys = fields.get("sourceKeys", readKeys, std::vector<std::string> {});
    pair.linksL = fields.get("linksL", readLinks, std::vector<ChannelLink> {});
    pair.linksR = fields.get("linksR", readLinks, std::vector<ChannelLink> {});
    // The older "sourceKeys" form is used only when both link lists are empty or absent; any
    // stored link makes it ignored.
    if (pair.linksL.empty() && pair.linksR.empty() && !olderKeys.empty()) {
        const auto fromKeys = ChannelPair::fromSourceKeys(olderKeys);
        pair.linksL = fromKeys.linksL;
        pair.linksR = fromKeys.linksR;
    }
    return pair;
}

MonitorConfig readMonitorAt(const json& value, const std::string& what)
{
    const Fields fields(value, what);
    // Absent keys take the struct's own defaults: enabled, volume 1.0, left source 0, right source
    // 1.
    const MonitorConfig defaults;
    MonitorConfig monitor;
    monitor.id = fields.get("id", readUuid, Uuid::random());
    monitor.deviceUID = fields.get("deviceUID", readString, defaults.deviceUID);
    monitor.enabled = fields.get("enabled", readBool, defaults.enabled);
    monitor.volume = MonitorVolume::clamped(fields.get("volume", readDouble, defaults.volume));
    // Sources are not range-checked here; readConfigAt unroutes them once the pair count is known.
    monitor.leftSource = fields.get("leftSource", readInteger, defaults.leftSource);
    monitor.rightSource = fields.get("rightSource", readInteger, defaults.rightSource);
    return monitor;
}

// Keys may be any text; each value must be a finite number and is clamped.
std::map<std::string, double> readGains(const json& value, const std::string& what)
{
    if (!value.is_object())
        fail(what + ": expected an object");
    std::map<std::string, double> gains;
    // A gain beyond the slider's range would play at another level than the card shows.
    for (const auto& [key, gain] : value.items())
        gains[key] = UnitGain::clamped(readDouble(gain, what + "." + key));
    return gains;
}

VirtualDeviceConfig readConfigAt(const json& value, const std::string& what)
{
    const Fields fields(value, what);
    VirtualDeviceConfig config;
    config.id = fields.get("id", readUuid, Uuid::random());
    config.name = fields.get("name", readString, VirtualDeviceConfig::defaultName);
    // A "pairs" key, even an empty list, wins over the older flat "sourceKeys"; with neither key
    // the config gets one pair built from SourceKey::systemGlobal.
    if (const json* pairs = fields.find("pairs")) {
        config.pairs = readList<ChannelPair>(*pairs, fields.path("pairs"), readPairAt);
    } else {
        // Older files held one flat key list instead of pairs.
        const auto keys
            = fields.get("sourceKeys", readKeys, std::vector<std::string> { SourceKey::systemGlobal });
        config.pairs = { ChannelPair::fromSourceKeys(keys) };
    }
    // Stored sources come first, then each pair's source keys go through SourceKey::appendUnique,
    // so the list covers every key the pairs use.
    config.sources = fields.get("sources", readKeys, std::vector<std::string> {});
    for (const auto& pair : config.pairs)
        for (const auto& key : pair.sourceKeys())
            SourceKey::appendUnique(config.sources, key);
    config.clockDeviceUID = fields.get("clockDeviceUID", readString, std::string {});
    config.muteSources = fields.get("muteSources", readBool, false);
    config.enabled = fields.get("enabled", readBool, true);
    config.volume = UnitGain::clamped(fields.get("volume", readDouble, VirtualDeviceConfig::defaultVolume));
    config.disabledSources = fields.get("disabledSources", readKeys, std::vector<std::string> {});
    config.monitors = fields.get(
        "monitors",
        [](const json& v, const std::string& w) { return readList<MonitorConfig>(v, w, readMonitorAt); },
        std::vector<MonitorConfig> {});
    // The engine plays no channel the pairs do not have; such a side reads as not routed, so that
    // the canvas shows what is heard.
    for (auto& monitor : config.monitors)
        monitor.unrouteSidesBeyond(2 * int64_t(config.pairs.size()));
    config.sinkUID = fields.get("sinkUID", readString, std::string {});
    config.sourceGains = fields.get("sourceGains", readGains, std::map<std::string, double> {});
    return config;
}

// The number is taken as a count of ReferenceClock's duration units since its epoch, the same
// count the writer stores.
Date readDate(const json& value, const std::string& what)
{
    return Date { ReferenceClock::duration { readDouble(value, what) } };
}

// Unlike configs, a preset needs all four keys; the devices inside it still read leniently.
Preset readPresetAt(const json& value, const std::string& what)
{
    const Fields fields(value, what);
    Preset preset;
    preset.id = fields.require("id", readUuid);
    preset.name = fields.require("name", readString);
    preset.devices = fields.require("devices", [](const json& v, const std::string& w) {
        return readList<VirtualDeviceConfig>(v, w, readConfigAt);
    });
    preset.createdAt = fields.require("createdAt", readDate);
    return preset;
}

// Invalid JSON throws a json::exception and a bad value throws ModelFormatError; either gives
// none. The empty root path makes element paths start with "[]", such as "[].name".
template <typename Item, typename ReadItem>
std::optional<std::vector<Item>> decodeList(std::string_view text, ReadItem readItem)
{
    try {
        return readList<Item>(json::parse(text), "", readItem);
    } catch (const ModelFormatError&) {
        return std::nullopt;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

}

namespace ModelJson {

// The root path each single-value reader starts its error paths from.
VirtualDeviceConfig readConfig(const json& json)
{
    return readConfigAt(json, "config");
}
ChannelPair readPair(const json& json)
{
    return readPairAt(json, "pair");
}
ChannelLink readLink(const json& json)
{
    return readLinkAt(json, "link");
}
MonitorConfig readMonitor(const json& json)
{
    return readMonitorAt(json, "monitor");
}
Preset readPreset(const json& json)
{
    return readPresetAt(json, "preset");
}

std::optional<std::vector<VirtualDeviceConfig>> decodeConfigs(std::string_view text)
{
    return decodeList<VirtualDeviceConfig>(text, readConfigAt);
}

std::optional<std::vector<Preset>> decodePresets(std::string_view text)
{
    return decodeList<Preset>(text, readPresetAt);
}

}
