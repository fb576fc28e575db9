// Per-object queries of the hardware layer. Nothing here throws: a failed read gives the
// fallback each operation names (no value, an empty list, 0).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "Platform/HardwareLayer.h"

namespace CA {

// Sum of the channels of every buffer of the object's stream configuration in that scope.
int channelCount(ObjectID object, FourCharCode scope);
// Virtual format of a stream or tap.
std::optional<StreamDescription> streamFormat(ObjectID object);
std::optional<ObjectID> firstStream(ObjectID object, FourCharCode scope);

// A list of object ids: has-property, data size, then the data (any failure: empty list).
std::vector<ObjectID> readObjectList(ObjectID object, const PropertyAddress& address);
// A text property: has-property, then the reference, copied and released (missing: no value).
std::optional<std::string> readString(ObjectID object, const PropertyAddress& address);

// A fixed-size value read without a has-property query first; a short read counts as failed.
template <typename T> std::optional<T> read(ObjectID object, const PropertyAddress& address)
{
    static_assert(std::is_trivially_copyable_v<T>);
    T value {};
    uint32_t size = sizeof(T);
    if (hardware().getPropertyData(object, address, &size, &value) != HwStatus::ok || size != sizeof(T))
        return std::nullopt;
    return value;
}

// The same read, but only when the object has the property.
template <typename T> std::optional<T> readIfPresent(ObjectID object, const PropertyAddress& address)
{
    if (!hardware().hasProperty(object, address))
        return std::nullopt;
    return read<T>(object, address);
}

// An IOProc that was created and started, or the status of the call that failed; a failed start
// leaves nothing behind. A create that reports success without an id counts as failed.
struct StartedIOProc {
    std::optional<IOProcID> proc;
    OSStatus status = HwStatus::ok;
    bool created = false; // the failure came from the start
};
StartedIOProc startIOProc(ObjectID device, IOBlock block);
// Stops and destroys a started IOProc, if there is one, and forgets it.
void stopIOProc(ObjectID device, std::optional<IOProcID>& proc);

template <typename T> OSStatus write(ObjectID object, const PropertyAddress& address, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return hardware().setPropertyData(object, address, sizeof(T), &value);
}

}
