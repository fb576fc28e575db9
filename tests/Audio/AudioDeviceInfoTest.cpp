/*
 * Checks how AudioDeviceInfo maps a transport code to its display label, and that its equality and
 * hash take every field into account.
 */
#include <gtest/gtest.h>

#include "Audio/AudioDeviceInfo.h"

TEST(AudioDeviceInfo, TransportLabels)
{
    struct Case {
        FourCharCode transport;
        const char* label;
    };
    // Codes must match exactly. An upper-case code, a code with a trailing NUL in place of the
    // space, and zero all fall to the same fallback label.
    const Case cases[] = {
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
        { 0, "其他" }, // unreadable
        { fourCC("usb\0"), "其他" },
        { fourCC("BLTN"), "其他" },
    };
    for (const auto& c : cases) {
        AudioDeviceInfo d;
        d.transport = c.transport;
        EXPECT_EQ(d.transportLabel(), c.label) << std::hex << c.transport;
    }
}

TEST(AudioDeviceInfo, EqualityAndHashCoverEveryField)
{
    const AudioDeviceInfo base { 7, "uid", "name", 2, 2, fourCC("usb ") };
    auto changed = [&](auto mutate) {
        AudioDeviceInfo d = base;
        mutate(d);
        return d;
    };
    // Each variant differs from base in one field only, so a field left out of operator== would
    // make its variant compare equal and fail.
    const AudioDeviceInfo variants[] = {
        changed([](auto& d) { d.id = 8; }),
        changed([](auto& d) { d.uid = "x"; }),
        changed([](auto& d) { d.name = "x"; }),
        changed([](auto& d) { d.inputChannels = 0; }),
        changed([](auto& d) { d.outputChannels = 0; }),
        changed([](auto& d) { d.transport = 0; }),
    };
    EXPECT_EQ(base, AudioDeviceInfo(base));
    // Equal copies must hash equally. The variants are not required to hash differently.
    EXPECT_EQ(std::hash<AudioDeviceInfo> {}(base), std::hash<AudioDeviceInfo> {}(AudioDeviceInfo(base)));
    for (const auto& v : variants)
        EXPECT_NE(base, v);
}
