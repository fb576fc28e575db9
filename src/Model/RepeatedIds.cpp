#include "Model/RepeatedIds.h"

#include "Audio/Log.h"

namespace RepeatedIds {

void renewWithinDevices(std::vector<VirtualDeviceConfig>& configs)
{
    for (auto& config : configs) {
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
    renew(configs, [](const VirtualDeviceConfig& config, const Uuid& repeated) {
        Log::write("config \"" + config.name + "\" repeats the id " + repeated.string() + ", now "
            + config.id.string());
    });
    renewWithinDevices(configs);
}

}
