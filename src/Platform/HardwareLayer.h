// The hardware layer as the audio code sees it: an object model of 32-bit ids with properties
// addressed by (selector, scope, element), aggregate devices, process taps and device callbacks.
// The process has exactly one current implementation (today the simulated machine).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

using ObjectID = uint32_t;
using OSStatus = int32_t;
using FourCharCode = uint32_t;

constexpr ObjectID kSystemObject = 1;
constexpr ObjectID kUnknownObject = 0;

// 'abcd' as a big-endian code, the way the platform spells selectors and statuses.
constexpr FourCharCode fourCC(const char (&s)[5])
{
    return (FourCharCode(uint8_t(s[0])) << 24) | (FourCharCode(uint8_t(s[1])) << 16)
        | (FourCharCode(uint8_t(s[2])) << 8) | FourCharCode(uint8_t(s[3]));
}

namespace Scope {
constexpr FourCharCode global = fourCC("glob");
constexpr FourCharCode input = fourCC("inpt");
constexpr FourCharCode output = fourCC("outp");
}

// Statuses returned by the hardware layer; 0 is success.
namespace HwStatus {
constexpr OSStatus ok = 0;
constexpr OSStatus badObject = OSStatus(fourCC("!obj"));
constexpr OSStatus unknownProperty = OSStatus(fourCC("who?"));
constexpr OSStatus badPropertySize = OSStatus(fourCC("!siz"));
constexpr OSStatus unsupportedOperation = OSStatus(fourCC("unop"));
constexpr OSStatus illegalOperation = OSStatus(fourCC("nope"));
constexpr OSStatus notRunning = OSStatus(fourCC("stop"));
constexpr OSStatus badDevice = OSStatus(fourCC("!dev"));
constexpr OSStatus unspecified = OSStatus(fourCC("what"));
}

struct PropertyAddress {
    FourCharCode selector = 0;
    FourCharCode scope = Scope::global;
    uint32_t element = 0;
    bool operator==(const PropertyAddress&) const = default;
};

// A text property's value is an 8-byte reference to one of these; the reader owns it and hands it
// back with HardwareLayer::releaseString.
struct HwString {
    std::string text;
};

// Virtual format of a stream or tap (40 bytes).
struct StreamDescription {
    double sampleRate = 0;
    uint32_t formatID = 0;
    uint32_t formatFlags = 0;
    uint32_t bytesPerPacket = 0;
    uint32_t framesPerPacket = 0;
    uint32_t bytesPerFrame = 0;
    uint32_t channelsPerFrame = 0;
    uint32_t bitsPerChannel = 0;
    uint32_t reserved = 0;
};
static_assert(sizeof(StreamDescription) == 40);

// One stream's samples: interleaved 32-bit float.
struct AudioBuffer {
    uint32_t numberChannels = 0;
    uint32_t dataByteSize = 0;
    float* data = nullptr;
};

// Variable-size list of buffers; also the value of a stream-configuration ("slay") property.
struct AudioBufferList {
    uint32_t numberBuffers = 0;
    AudioBuffer buffers[1];
};

constexpr size_t audioBufferListSize(uint32_t buffers)
{
    return offsetof(AudioBufferList, buffers) + size_t(buffers == 0 ? 1 : buffers) * sizeof(AudioBuffer);
}

struct AudioTimeStamp {
    double sampleTime = 0; // frames since the device started
    uint64_t hostTime = 0; // nanoseconds on the layer's steady clock
};

// What a process tap captures: a stereo mixdown of the listed processes, or (exclusive) the whole
// system except the listed processes.
struct TapDescription {
    std::vector<ObjectID> processes;
    bool exclusive = false;
    std::string name;
    std::string uuid; // upper-case hyphenated text
    bool isPrivate = false;
    int muteBehavior = 0; // 0 unmuted, 1 muted while tapped
    bool processRestoreOff = false;
};

using IOProcID = uint64_t;
using IOBlock
    = std::function<void(const AudioTimeStamp& now, const AudioBufferList* input, AudioBufferList* output)>;
using ListenerBlock = std::function<void(ObjectID object, const std::vector<PropertyAddress>& changed)>;
// Delivers a listener call somewhere (e.g. onto the application's main thread).
using Dispatcher = std::function<void(std::function<void()> work)>;
using ListenerToken = uint64_t;

class HardwareLayer {
public:
    virtual ~HardwareLayer() = default;

    virtual bool hasProperty(ObjectID object, const PropertyAddress& address) = 0;
    virtual OSStatus isPropertySettable(ObjectID object, const PropertyAddress& address, bool* settable) = 0;
    virtual OSStatus getPropertyDataSize(ObjectID object, const PropertyAddress& address, uint32_t* size) = 0;
    // ioSize: on entry the buffer's size, on return the bytes written.
    virtual OSStatus getPropertyData(
        ObjectID object, const PropertyAddress& address, uint32_t* ioSize, void* data)
        = 0;
    virtual OSStatus setPropertyData(
        ObjectID object, const PropertyAddress& address, uint32_t size, const void* data)
        = 0;

    // The block is handed to the dispatcher for every change. Removal returns only when no
    // delivery for that listener is running or will start.
    virtual OSStatus addPropertyListener(ObjectID object, const PropertyAddress& address,
        Dispatcher dispatcher, ListenerBlock block, ListenerToken* token)
        = 0;
    virtual OSStatus removePropertyListener(
        ObjectID object, const PropertyAddress& address, ListenerToken token)
        = 0;

    // Description keys: "name", "uid", "private", "stacked", "master", "clock",
    // "subdevices" [{"uid","drift"}], "taps" [{"uid","drift"}], "tapautostart".
    virtual OSStatus createAggregateDevice(const nlohmann::json& description, ObjectID* device) = 0;
    virtual OSStatus destroyAggregateDevice(ObjectID device) = 0;
    virtual OSStatus createProcessTap(const TapDescription& description, ObjectID* tap) = 0;
    virtual OSStatus destroyProcessTap(ObjectID tap) = 0;

    // Device callbacks. When stop or destroy returns, the block never runs again.
    virtual OSStatus createIOProc(ObjectID device, IOBlock block, IOProcID* proc) = 0;
    virtual OSStatus startDevice(ObjectID device, IOProcID proc) = 0;
    virtual OSStatus stopDevice(ObjectID device, IOProcID proc) = 0;
    virtual OSStatus destroyIOProc(ObjectID device, IOProcID proc) = 0;

    static void releaseString(HwString* s) { delete s; }
};

// The process's current hardware layer. Installing replaces the previous one.
HardwareLayer& hardware();
void installHardware(std::shared_ptr<HardwareLayer> layer);
std::shared_ptr<HardwareLayer> currentHardware();
