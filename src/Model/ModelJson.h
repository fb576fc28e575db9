// The JSON form of the stored model: "config.json", "scenes.json" and exported scenes.
//
// Reading is all or nothing: a value of the wrong JSON type anywhere fails the whole text. A key
// holding null counts as missing; keys the format does not define are ignored. Configs, pairs and
// monitors read leniently with defaults; links and presets need every key.
#pragma once

#include "Model/ChannelLink.h"
#include "Model/ChannelPair.h"
#include "Model/MonitorConfig.h"
#include "Model/Preset.h"
#include "Model/VirtualDeviceConfig.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A value that cannot be read from, or written to, the stored form.
class ModelFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace ModelJson {

// Single values. Reading and writing throw ModelFormatError; writing refuses numbers that are not
// finite, which JSON cannot hold.
VirtualDeviceConfig readConfig(const nlohmann::json& json);
ChannelPair readPair(const nlohmann::json& json);
ChannelLink readLink(const nlohmann::json& json);
MonitorConfig readMonitor(const nlohmann::json& json);
Preset readPreset(const nlohmann::json& json);

nlohmann::json toJson(const VirtualDeviceConfig& config);
nlohmann::json toJson(const ChannelPair& pair);
nlohmann::json toJson(const ChannelLink& link);
nlohmann::json toJson(const MonitorConfig& monitor);
nlohmann::json toJson(const Preset& preset);

// Whole files: none when the text is not a decodable array.
std::optional<std::vector<VirtualDeviceConfig>> decodeConfigs(std::string_view text);
std::optional<std::vector<Preset>> decodePresets(std::string_view text);

// "config.json": pretty-printed, the keys of every object and map sorted. None when the list cannot
// be written (a number that is not finite, text that is not UTF-8).
std::optional<std::string> encodeConfigs(const std::vector<VirtualDeviceConfig>& configs);
// "scenes.json" and exported scenes: compact.
std::optional<std::string> encodePresets(const std::vector<Preset>& presets);

}
