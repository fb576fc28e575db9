// The plain records the store hands to an engine and the one an engine start gives back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/HardwareLayer.h"
#include "Platform/Uuid.h"

// One source that is switched on in a virtual device.
struct SourceSpec {
    std::string key;
    std::vector<ObjectID> processObjectIDs; // empty for the whole-system source and hardware inputs
    bool isGlobal = false;
    bool isInput = false;
    std::string deviceUID; // the input device's UID for a hardware input, else ""
    bool operator==(const SourceSpec&) const = default;
};

// One connection into a side of a pair. Channel 0 is the source's left, anything above 0 its right.
struct LinkSpec {
    std::string key;
    int channel = 0;

    // The source side this link reads: 0 left, 1 right.
    int side() const { return channel > 0 ? 1 : 0; }
    bool operator==(const LinkSpec&) const = default;
};

// One stereo output pair of a virtual device.
struct PairSpec {
    Uuid id;
    std::vector<LinkSpec> left;
    std::vector<LinkSpec> right;

    // Keys of left, then right, each once, in order of first appearance.
    std::vector<std::string> sourceKeys() const;
    bool operator==(const PairSpec&) const = default;
};

// One monitor: listening to a pair on an output device.
struct MonitorSpec {
    Uuid id;
    std::string deviceUID;
    float volume = 1.0f;
    int leftSource = 0; // 0 the pair's left, 1 its right, -1 silence
    int rightSource = 1;
    int pairIndex = 0; // index into the pairs of the last start
    bool operator==(const MonitorSpec&) const = default;
};

// What a start reports. A non-zero ioStatus is not a failed start: the devices exist but the
// callback does not run.
struct StartResult {
    ObjectID aggregateID = kUnknownObject; // the mixer gives 0 when the public device could not be made
    int inputChannels = 0;
    int outputChannels = 0;
    OSStatus ioStatus = HwStatus::ok;
    bool operator==(const StartResult&) const = default;
};

// Levels and peaks, two entries per pair (left then right), padded to at least eight entries.
struct DeliveryLevels {
    static constexpr size_t minimumEntries = 8;
    std::vector<float> levels;
    std::vector<float> peak;

    // Pads both lists with zeros up to minimumEntries.
    void pad();
    bool operator==(const DeliveryLevels&) const = default;
};
