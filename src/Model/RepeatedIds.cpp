/*
 * Wraps the generic renew with loggers: devices and scenes log under their kind, while pairs and
 * monitors log under their owning config's name.
 */
#include "Model/RepeatedIds.h"

#include "Audio/Log.h"

namespace RepeatedIds {

namespace {

    // Logs each renewal of a named item of that kind ("config", "scene").
    auto logged(std::string kind)
    {
        return [kind = std::move(kind)](const auto& item, const Uuid& repeated) {
            Log::write(kind + " \"" + item.name + "\" repeats the id " + repeated.string() + ", now "
                + item.id.string());
        };
    }

}

void renewWithinDevices(std::vector<VirtualDeviceConfig>& configs)
{
    for (auto& config : configs) {
        // The logger holds config by reference, so it is used only within this iteration's renew
        // calls.
        const auto note = [&](const char* what) {
            return [&config, what](const auto& item, const Uuid& repeated) {
                Log::write("config \"" + config.name + "\" repeats the " + what + " id " + repeated.string()
                    + ", now " + item.id.string());
            };
        };
        renew(config.pairs, note("pair"));
        renew(config.monitors, note("monitor"));
    }
}

void renewDevices(std::vector<VirtualDeviceConfig>& configs)
{
    // Device ids go first; nested ids are then checked only within each device.
    renew(configs, logged("config"));
    renewWithinDevices(configs);
}

bool renewScenes(std::vector<Preset>& presets)
{
    return renew(presets, logged("scene"));
}

}
