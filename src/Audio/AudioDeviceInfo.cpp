/*
 * Turns a device's transport code into a Chinese display label by a linear search of a fixed
 * table. It also hashes every field that the defaulted equality compares.
 */
#include "Audio/AudioDeviceInfo.h"

#include <array>
#include <utility>

#include "Audio/HashCombine.h"

std::string AudioDeviceInfo::transportLabel() const
{
    static const std::array<std::pair<FourCharCode, const char*>, 12> labels { {
        { fourCC("bltn"), "内建" },
        { fourCC("usb "), "USB" },
        { fourCC("blue"), "蓝牙" },
        { fourCC("blea"), "蓝牙 LE" },
        { fourCC("hdmi"), "HDMI" },
        { fourCC("dprt"), "DisplayPort" },
        { fourCC("airp"), "AirPlay" },
        { fourCC("virt"), "虚拟" },
        { fourCC("grup"), "聚合" },
        { fourCC("thun"), "雷雳" },
        { fourCC("pci "), "PCI" },
        { fourCC("1394"), "FireWire" },
    } };
    for (const auto& [code, label] : labels)
        if (code == transport)
            return label;
    return "其他";
}

size_t std::hash<AudioDeviceInfo>::operator()(const AudioDeviceInfo& d) const noexcept
{
    // These are the same six fields equality compares, so equal devices hash alike.
    return hashCombine(d.id, d.uid, d.name, d.inputChannels, d.outputChannels, d.transport);
}
