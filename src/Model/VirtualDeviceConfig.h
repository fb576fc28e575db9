// One virtual device as the user configured it.
#pragma once

#include "Model/ChannelPair.h"
#include "Model/MonitorConfig.h"
#include "Model/SourceKey.h"
#include "Platform/Uuid.h"

#include <map>
#include <string>
#include <vector>

struct VirtualDeviceConfig {
    static inline const std::string defaultName = "Tavrine 虚拟设备";
    static constexpr double defaultVolume = 0.4;

    Uuid id = Uuid::random();
    std::string name = defaultName;
    std::vector<ChannelPair> pairs { ChannelPair::fromSourceKeys({ SourceKey::systemGlobal }) };
    std::string clockDeviceUID; // "" is the default clock device
    bool muteSources = false;
    bool enabled = true;
    std::vector<MonitorConfig> monitors;
    double volume = defaultVolume; // 0...1
    std::vector<std::string> disabledSources;
    std::string sinkUID; // "" is the default sink
    std::map<std::string, double> sourceGains; // a key without an entry has gain 1.0
    std::vector<std::string> sources; // in card order

    // sources, then every pair's sourceKeys in pair order, each once, first occurrence kept.
    std::vector<std::string> allSourceKeys() const;
    // Whether some pair links the key.
    bool isLinked(const std::string& key) const;

    bool operator==(const VirtualDeviceConfig&) const = default;
};
