/*
 * Builds the preset menu's count line by summing sources, pairs and monitors over every device.
 */
#include "Model/Preset.h"

std::string Preset::summary() const
{
    size_t sources = 0, pairs = 0, monitors = 0;
    for (const auto& device : devices) {
        sources += device.sources.size();
        pairs += device.pairs.size();
        monitors += device.monitors.size();
    }
    // Each pair is two channels, so 3 pairs show as 6 声道.
    return std::to_string(devices.size()) + " 设备 · " + std::to_string(sources) + " 来源 · "
        + std::to_string(2 * pairs) + " 声道 · " + std::to_string(monitors) + " 监听";
}
