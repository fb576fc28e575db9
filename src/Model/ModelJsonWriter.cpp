// Writing the stored model.
#include "Model/ModelJson.h"

#include "Model/ReferenceDate.h"

#include <cmath>

using nlohmann::json;

namespace {

// JSON has no NaN or infinity; writing one would put null or garbage into the file.
double finite(double value, const char* what)
{
    // Checked for every double the writer stores, so one bad value anywhere fails the whole list.
    if (!std::isfinite(value))
        throw ModelFormatError(std::string(what) + ": number is not finite");
    return value;
}

template <typename Item> json listJson(const std::vector<Item>& items)
{
    json list = json::array();
    for (const auto& item : items)
        list.push_back(ModelJson::toJson(item));
    return list;
}

// dump(2) is pretty-printed and dump(-1) compact; dump throws json::type_error on a string that is
// not valid UTF-8, which is caught below.
template <typename Item> std::optional<std::string> encodeList(const std::vector<Item>& items, int indent)
{
    try {
        return listJson(items).dump(indent);
    } catch (const ModelFormatError&) {
        return std::nullopt;
    } catch (const json::exception&) {
        return std::nullopt; // text that is not UTF-8
    }
}

}

namespace ModelJson {

json toJson(const ChannelLink& link)
{
    return { { "key", link.key }, { "channel", link.channel } };
}

// Only linksL and linksR are written, never "sourceKeys", so a file in the older form is rewritten
// in the new one on the next save.
json toJson(const ChannelPair& pair)
{
    return { { "id", pair.id.string() }, { "linksL", listJson(pair.linksL) },
        { "linksR", listJson(pair.linksR) } };
}

json toJson(const MonitorConfig& monitor)
{
    return {
        { "id", monitor.id.string() },
        { "deviceUID", monitor.deviceUID },
        { "enabled", monitor.enabled },
        { "volume", finite(monitor.volume, "monitor volume") },
        { "leftSource", monitor.leftSource },
        { "rightSource", monitor.rightSource },
    };
}

// Writes every key readConfigAt reads except the older "sourceKeys"; a non-finite gain throws
// while the gain object is built.
json toJson(const VirtualDeviceConfig& config)
{
    json gains = json::object();
    for (const auto& [key, gain] : config.sourceGains)
        gains[key] = finite(gain, "source gain");
    return {
        { "id", config.id.string() },
        { "name", config.name },
        { "pairs", listJson(config.pairs) },
        { "clockDeviceUID", config.clockDeviceUID },
        { "muteSources", config.muteSources },
        { "enabled", config.enabled },
        { "monitors", listJson(config.monitors) },
        { "volume", finite(config.volume, "device volume") },
        { "disabledSources", config.disabledSources },
        { "sinkUID", config.sinkUID },
        { "sourceGains", gains },
        { "sources", config.sources },
    };
}

json toJson(const Preset& preset)
{
    // createdAt is stored as the raw tick count of the date's duration, which readDate turns back
    // into a Date.
    return {
        { "id", preset.id.string() },
        { "name", preset.name },
        { "devices", listJson(preset.devices) },
        { "createdAt", finite(preset.createdAt.time_since_epoch().count(), "creation date") },
    };
}

std::optional<std::string> encodeConfigs(const std::vector<VirtualDeviceConfig>& configs)
{
    // Objects keep their keys in a sorted map, so every object and map comes out sorted.
    return encodeList(configs, 2);
}

std::optional<std::string> encodePresets(const std::vector<Preset>& presets)
{
    // A negative indent gives nlohmann's compact form: one line with no spaces.
    return encodeList(presets, -1);
}

}
