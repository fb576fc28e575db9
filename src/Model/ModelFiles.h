// The stored model's files: loading and saving "config.json", "scenes.json" and exported scenes.
#pragma once

#include "Model/Preset.h"
#include "Model/VirtualDeviceConfig.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ModelFiles {

// In the application-support folder.
inline constexpr const char* configFileName = "config.json";
inline constexpr const char* scenesFileName = "scenes.json";
// Offered when scenes are exported.
inline constexpr const char* exportFileName = "Tavrine-scenes.json";

template <typename Item> struct Loaded {
    enum class Status {
        ok,
        missing, // no file
        unreadable, // the file exists but could not be read
        undecodable, // read, but not a list in the stored format
    };
    Status status = Status::missing;
    std::vector<Item> items; // only when ok; a file is never half-read
    int error = 0; // why a missing or unreadable file was not read (an errno), else 0
    std::string bytes; // the file as read (ok or undecodable)

    bool ok() const { return status == Status::ok; }
};

Loaded<VirtualDeviceConfig> loadConfigs(const std::filesystem::path& file);
Loaded<Preset> loadPresets(const std::filesystem::path& file);

// Each replaces the file in one step, through a symbolic link to it (the link stays), and is false
// when nothing was written: a model that cannot be encoded (a number that is not finite; EDOM)
// leaves the existing file untouched, as does a failed write. `error` gets the errno.
bool saveConfigs(
    const std::filesystem::path& file, const std::vector<VirtualDeviceConfig>& configs, int* error = nullptr);
bool savePresets(const std::filesystem::path& file, const std::vector<Preset>& presets, int* error = nullptr);
// Writes text the model was encoded to as those do; none (a model that could not be encoded) is
// EDOM.
bool save(const std::filesystem::path& file, const std::optional<std::string>& text, int* error = nullptr);
// The scene list in a file the user chose; the same format as savePresets.
bool exportPresets(
    const std::filesystem::path& file, const std::vector<Preset>& presets, int* error = nullptr);

}
