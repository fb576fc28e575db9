// Small readers over the hardware layer and a stepped default machine for the Platform tests.
#pragma once

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Sim/SimulatedMachine.h"

namespace simtest {

// Reads a list of 4-byte object IDs by asking for the size, making a vector of size/4, then
// fetching and trimming it to the size the fetch reports; a missing property or any nonzero status
// gives an empty list.
inline std::vector<ObjectID> ids(
    HardwareLayer& hw, ObjectID object, const char (&selector)[5], FourCharCode scope = Scope::global)
{
    PropertyAddress a { fourCC(selector), scope, 0 };
    uint32_t size = 0;
    if (!hw.hasProperty(object, a) || hw.getPropertyDataSize(object, a, &size) != 0)
        return {};
    std::vector<ObjectID> list(size / 4);
    if (hw.getPropertyData(object, a, &size, list.data()) != 0)
        return {};
    list.resize(size / 4);
    return list;
}

// Reads a string property as an HwString pointer; its text is copied and the pointer freed with
// releaseString, and a failed read or a null pointer gives nullopt.
inline std::optional<std::string> text(HardwareLayer& hw, ObjectID object, const char (&selector)[5])
{
    PropertyAddress a { fourCC(selector) };
    HwString* ref = nullptr;
    uint32_t size = sizeof ref;
    if (hw.getPropertyData(object, a, &size, &ref) != 0 || !ref)
        return std::nullopt;
    std::string result = ref->text;
    HardwareLayer::releaseString(ref);
    return result;
}

template <class T>
std::optional<T> value(HardwareLayer& hw, ObjectID object, const char (&selector)[5],
    FourCharCode scope = Scope::global, uint32_t element = 0)
{
    // v starts value-initialized and the read is offered sizeof(T) bytes; any nonzero status gives
    // nullopt.
    T v {};
    uint32_t size = sizeof v;
    if (hw.getPropertyData(object, { fourCC(selector), scope, element }, &size, &v) != 0)
        return std::nullopt;
    return v;
}

template <class T>
OSStatus set(
    HardwareLayer& hw, ObjectID object, const char (&selector)[5], FourCharCode scope, uint32_t element, T v)
{
    // Returns the layer's status unchanged, and the tests treat any nonzero value as a failure.
    return hw.setPropertyData(object, { fourCC(selector), scope, element }, sizeof v, &v);
}

// Totals the channels of the "slay" AudioBufferList for a scope by reading the raw bytes at the
// reported size and summing numberChannels over the buffers; it gives 0 if the property is absent,
// empty or fails.
inline uint32_t channels(HardwareLayer& hw, ObjectID object, FourCharCode scope)
{
    PropertyAddress a { fourCC("slay"), scope, 0 };
    uint32_t size = 0;
    if (!hw.hasProperty(object, a) || hw.getPropertyDataSize(object, a, &size) != 0 || size == 0)
        return 0;
    std::vector<uint8_t> bytes(size);
    if (hw.getPropertyData(object, a, &size, bytes.data()) != 0)
        return 0;
    auto* list = reinterpret_cast<AudioBufferList*>(bytes.data());
    uint32_t n = 0;
    for (uint32_t i = 0; i < list->numberBuffers; ++i)
        n += list->buffers[i].numberChannels;
    return n;
}

// Builds a machine from a built-in profile in stepped clock mode, in which tests advance time
// themselves with step calls.
inline std::shared_ptr<SimulatedMachine> stepped(const std::string& profile = "default")
{
    return std::make_shared<SimulatedMachine>(*SimProfile::builtin(profile), SimClockMode::stepped);
}

// Peak of every flat input channel over all cycles it sees.
struct InputPeaks {
    // Holds one peak per channel in flat order across buffers, so buffers of 2 and 1 channels give
    // indices 0, 1 and 2.
    std::vector<float> peaks;
    int cycles = 0;
    // Holds the buffer count seen in the most recent cycle.
    uint32_t buffers = 0;

    IOBlock block()
    {
        // The block captures this, so the InputPeaks object must outlive the block and stay where
        // it is.
        return [this](const AudioTimeStamp&, const AudioBufferList* in, AudioBufferList*) {
            ++cycles;
            buffers = in->numberBuffers;
            size_t flat = 0;
            for (uint32_t b = 0; b < in->numberBuffers; ++b) {
                const AudioBuffer& buf = in->buffers[b];
                // Samples are 4-byte floats interleaved by channel; max(1u, …) keeps a
                // zero-channel buffer from causing a division by zero.
                const uint32_t frames = buf.dataByteSize / 4 / std::max(1u, buf.numberChannels);
                for (uint32_t c = 0; c < buf.numberChannels; ++c, ++flat) {
                    // peaks grows the first time a channel index is seen and never shrinks, and
                    // new entries start at 0.
                    if (peaks.size() <= flat)
                        peaks.resize(flat + 1, 0.0f);
                    for (uint32_t i = 0; i < frames; ++i)
                        peaks[flat] = std::max(peaks[flat], std::abs(buf.data[i * buf.numberChannels + c]));
                }
            }
        };
    }
};

// Fills every output channel with a constant.
inline IOBlock constantOutput(float v)
{
    // Sets every float in each output buffer, dataByteSize / 4 values per buffer, whatever the
    // channel layout.
    return [v](const AudioTimeStamp&, const AudioBufferList*, AudioBufferList* out) {
        for (uint32_t b = 0; b < out->numberBuffers; ++b)
            for (uint32_t i = 0; i < out->buffers[b].dataByteSize / 4; ++i)
                out->buffers[b].data[i] = v;
    };
}

}
