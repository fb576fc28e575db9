/*
 * Wraps the hardware layer's property calls (has-property, data size, data) so that each query
 * returns a fallback instead of a status. The same file pairs the creation and start of an IOProc
 * with its stop and destruction.
 */
#include "Audio/CA.h"

#include <algorithm>
#include <utility>

namespace {
constexpr FourCharCode streamConfiguration = fourCC("slay");
constexpr FourCharCode streams = fourCC("stm#");
constexpr FourCharCode virtualFormat = fourCC("sfmt");
}

namespace CA {

int channelCount(ObjectID object, FourCharCode scope)
{
    const PropertyAddress address { streamConfiguration, scope, 0 };
    if (!hardware().hasProperty(object, address))
        return 0;
    uint32_t size = 0;
    if (hardware().getPropertyDataSize(object, address, &size) != HwStatus::ok || size == 0)
        return 0;
    // Backed by 8-byte words: the buffer list holds pointers.
    std::vector<uint64_t> storage((std::max<size_t>(size, sizeof(AudioBufferList)) + 7) / 8, 0);
    if (hardware().getPropertyData(object, address, &size, storage.data()) != HwStatus::ok)
        return 0;
    const auto* list = reinterpret_cast<const AudioBufferList*>(storage.data());
    // A reply too short even for the buffer count gives 0 channels.
    if (size < offsetof(AudioBufferList, buffers))
        return 0;
    // Count only the buffers that the returned bytes really hold.
    const size_t fitting = (size - offsetof(AudioBufferList, buffers)) / sizeof(AudioBuffer);
    // For example, a header claiming 3 buffers when the bytes hold only 2 counts 2.
    const size_t count = std::min<size_t>(list->numberBuffers, fitting);
    int channels = 0;
    for (size_t i = 0; i < count; ++i)
        channels += int(list->buffers[i].numberChannels);
    return channels;
}

std::optional<StreamDescription> streamFormat(ObjectID object)
{
    return readIfPresent<StreamDescription>(object, { virtualFormat, Scope::global, 0 });
}

std::optional<ObjectID> firstStream(ObjectID object, FourCharCode scope)
{
    const auto list = readObjectList(object, { streams, scope, 0 });
    if (list.empty())
        return std::nullopt;
    return list.front();
}

std::vector<ObjectID> readObjectList(ObjectID object, const PropertyAddress& address)
{
    if (!hardware().hasProperty(object, address))
        return {};
    uint32_t size = 0;
    if (hardware().getPropertyDataSize(object, address, &size) != HwStatus::ok || size < sizeof(ObjectID))
        return {};
    // Trailing bytes that do not fill a whole ID are dropped.
    std::vector<ObjectID> ids(size / sizeof(ObjectID), 0);
    uint32_t ioSize = uint32_t(ids.size() * sizeof(ObjectID));
    if (hardware().getPropertyData(object, address, &ioSize, ids.data()) != HwStatus::ok)
        return {};
    // The list may have shrunk between the two calls.
    ids.resize(ioSize / sizeof(ObjectID));
    return ids;
}

std::optional<std::string> readString(ObjectID object, const PropertyAddress& address)
{
    if (!hardware().hasProperty(object, address))
        return std::nullopt;
    HwString* ref = nullptr;
    // The property yields a string reference, so the read size is one pointer.
    uint32_t size = sizeof(ref);
    if (hardware().getPropertyData(object, address, &size, &ref) != HwStatus::ok || !ref)
        return std::nullopt;
    std::string text = ref->text;
    // The reference is released once its text has been copied.
    HardwareLayer::releaseString(ref);
    return text;
}

StartedIOProc startIOProc(ObjectID device, IOBlock block)
{
    StartedIOProc started;
    IOProcID proc = 0;
    started.status = hardware().createIOProc(device, std::move(block), &proc);
    if (started.status != HwStatus::ok || proc == 0)
        return started;
    // Set before the start, so that a failed start can be told apart from a failed create.
    started.created = true;
    started.status = hardware().startDevice(device, proc);
    if (started.status != HwStatus::ok) {
        // Destroyed on a failed start, so proc stays empty and nothing is left registered.
        hardware().destroyIOProc(device, proc);
        return started;
    }
    started.proc = proc;
    return started;
}

void stopIOProc(ObjectID device, std::optional<IOProcID>& proc)
{
    // With an unknown device the id is only forgotten; no stop or destroy call is made.
    if (proc && device != kUnknownObject) {
        hardware().stopDevice(device, *proc);
        hardware().destroyIOProc(device, *proc);
    }
    proc.reset();
}

}
