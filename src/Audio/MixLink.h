// One evaluated link of a mixer pair side, built at start and read by the real-time callback.
#pragma once

#include <cstdint>

struct MixLink {
    enum class Kind : uint8_t { tap, input };

    Kind kind = Kind::tap;
    // tap: the source's position in the start's source list (also its gain slot);
    // input: the hardware input's capture slot.
    int index = 0;
    int channel = 0; // 0 left, 1 right

    static constexpr MixLink tap(int buffer, int channel) { return { Kind::tap, buffer, channel }; }
    static constexpr MixLink input(int slot, int channel) { return { Kind::input, slot, channel }; }

    bool operator==(const MixLink&) const = default;
};
