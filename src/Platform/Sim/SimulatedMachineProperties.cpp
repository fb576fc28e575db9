// The property side of the simulated machine: reading, writing and listening.
#include "Platform/Sim/SimulatedMachine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t linearPCM = fourCC("lpcm");
constexpr uint32_t floatPacked = 0x1 | 0x8; // float, packed

// Appends the raw bytes of v in native layout.
template <class T> void put(std::vector<uint8_t>& out, const T& v)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof(T));
}

void putIDs(std::vector<uint8_t>& out, const std::vector<ObjectID>& ids)
{
    for (ObjectID id : ids)
        put(out, id);
}

// Describes interleaved 32-bit float frames; for example, 2 channels give 8 bytes per frame and
// per packet.
StreamDescription floatFormat(double rate, uint32_t channels)
{
    StreamDescription d;
    d.sampleRate = rate;
    d.formatID = linearPCM;
    d.formatFlags = floatPacked;
    d.bytesPerPacket = 4 * channels;
    d.framesPerPacket = 1;
    d.bytesPerFrame = 4 * channels;
    d.channelsPerFrame = channels;
    d.bitsPerChannel = 32;
    return d;
}

bool isIOScope(FourCharCode scope)
{
    return scope == Scope::input || scope == Scope::output;
}

}

SimControl* SimulatedMachine::controlLocked(SimDevice& device, FourCharCode scope, uint32_t element) const
{
    auto it = device.controls.find({ scope, element });
    return it == device.controls.end() ? nullptr : &it->second;
}

// Runs under mutex_ from readProperty. The stream must belong to a present device. Plain input and
// output streams are checked first, then the device's aggregate streams. A tap stream has 2
// channels and exists only while its tap does. A sub-device stream takes its channel count from
// the indexed stream; an index out of range reports 0 channels and false.
bool SimulatedMachine::isStream(ObjectID id, double* rate, uint32_t* channels) const
{
    if (const SimDevice* d = devices_.byStream(id); d && d->present) {
        for (const auto* list : { &d->inputs, &d->outputs })
            for (const SimStream& s : *list)
                if (s.id == id) {
                    *rate = d->nominalRate;
                    *channels = s.channels;
                    return true;
                }
        if (!d->aggregate)
            return false;
        for (const SimAggregateStream& s : d->aggregate->streams) {
            if (s.id != id)
                continue;
            *rate = d->nominalRate;
            if (!s.tap.empty()) {
                *channels = 2;
                return tapByUUID(s.tap) != nullptr;
            }
            SimDevice* sub = deviceByUID(s.subDevice);
            if (!sub || !sub->present)
                return false;
            const auto& streams = s.input ? sub->inputs : sub->outputs;
            *channels = s.streamIndex < streams.size() ? streams[s.streamIndex].channels : 0;
            return s.streamIndex < streams.size();
        }
    }
    return false;
}

OSStatus SimulatedMachine::readDeviceProperty(
    const SimDevice& device, const PropertyAddress& a, std::vector<uint8_t>& out)
{
    const FourCharCode s = a.selector;
    if (s == fourCC("tran")) {
        // An aggregate device reports "grup" in place of its own transport value.
        put(out, device.isAggregate() ? fourCC("grup") : device.transport);
    } else if (s == fourCC("goin")) {
        put(out, uint32_t(deviceRunningLocked(device) ? 1 : 0));
    } else if (s == fourCC("nsrt")) {
        put(out, device.nominalRate);
    } else if (s == fourCC("slay") || s == fourCC("stm#")) {
        // These two selectors exist only in input or output scope.
        if (!isIOScope(a.scope))
            return HwStatus::unknownProperty;
        std::vector<Route> list;
        routesLocked(device, a.scope == Scope::input, list);
        if (s == fourCC("stm#")) {
            for (const Route& r : list)
                put(out, r.stream);
        } else {
            // The buffer list is sized for one buffer per route, with each buffer carrying only
            // that route's channel count and no data.
            out.resize(audioBufferListSize(uint32_t(list.size())), 0);
            auto* abl = reinterpret_cast<AudioBufferList*>(out.data());
            abl->numberBuffers = uint32_t(list.size());
            for (size_t i = 0; i < list.size(); ++i)
                abl->buffers[i] = AudioBuffer { list[i].channels, 0, nullptr };
        }
    } else if (s == fourCC("volm") || s == fourCC("mute")) {
        auto it = device.controls.find({ a.scope, a.element });
        if (it == device.controls.end())
            return HwStatus::unknownProperty;
        const SimControl& c = it->second;
        // The control must exist at this exact scope and element and must have the matching
        // capability.
        if (s == fourCC("volm") ? !c.hasVolume : !c.hasMute)
            return HwStatus::unknownProperty;
        if (s == fourCC("volm"))
            put(out, c.volume);
        else
            put(out, c.mute);
    } else {
        return HwStatus::unknownProperty;
    }
    return HwStatus::ok;
}

// The caller holds mutex_. Objects are matched in order as the system object, a present device, a
// process, a tap, then a stream; anything else gives badObject. A text value goes into *text while
// out is sized to one pointer, so size queries report pointer size for strings.
OSStatus SimulatedMachine::readProperty(
    ObjectID object, const PropertyAddress& a, std::vector<uint8_t>& out, std::string* text)
{
    const FourCharCode s = a.selector;
    auto setText = [&](const std::string& t) {
        if (text)
            *text = t;
        out.resize(sizeof(HwString*), 0);
        return HwStatus::ok;
    };
    if (object == kSystemObject) {
        if (s == fourCC("dev#"))
            putIDs(out, deviceList());
        else if (s == fourCC("prs#"))
            putIDs(out, processList());
        else if (s == fourCC("dOut"))
            put(out, defaultOutput_);
        else
            return HwStatus::unknownProperty;
        return HwStatus::ok;
    }
    if (SimDevice* d = presentDevice(object)) {
        if (s == fourCC("uid "))
            return setText(d->uid);
        if (s == fourCC("lnam"))
            return setText(d->name);
        return readDeviceProperty(*d, a, out);
    }
    if (SimProcess* p = findProcess(object)) {
        if (s == fourCC("ppid"))
            put(out, int32_t(p->spec.pid));
        else if (s == fourCC("pir?"))
            put(out, uint32_t(processPlaysLocked(*p) ? 1 : 0));
        else if (s == fourCC("pbid"))
            return setText(p->spec.bundleID);
        else
            return HwStatus::unknownProperty;
        return HwStatus::ok;
    }
    if (SimTap* t = findTap(object)) {
        if (s == fourCC("tuid"))
            return setText(t->description.uuid);
        if (s == fourCC("sfmt")) {
            // A tap's format is always 2 channels at the machine's sample rate.
            put(out, floatFormat(sampleRate_, 2));
            return HwStatus::ok;
        }
        return HwStatus::unknownProperty;
    }
    double rate;
    uint32_t channels;
    if (isStream(object, &rate, &channels)) {
        if (s != fourCC("sfmt"))
            return HwStatus::unknownProperty;
        put(out, floatFormat(rate, channels));
        return HwStatus::ok;
    }
    return HwStatus::badObject;
}

bool SimulatedMachine::hasProperty(ObjectID object, const PropertyAddress& address)
{
    std::lock_guard lock(mutex_);
    std::vector<uint8_t> out;
    // A property exists exactly when reading it succeeds.
    return readProperty(object, address, out, nullptr) == HwStatus::ok;
}

OSStatus SimulatedMachine::isPropertySettable(ObjectID object, const PropertyAddress& address, bool* settable)
{
    std::lock_guard lock(mutex_);
    std::vector<uint8_t> out;
    // A failed read is returned as is, so unknown properties never report settable.
    OSStatus status = readProperty(object, address, out, nullptr);
    if (status != HwStatus::ok)
        return status;
    bool result = false;
    const FourCharCode s = address.selector;
    if (object == kSystemObject) {
        result = s == fourCC("dOut");
    } else if (SimDevice* d = presentDevice(object)) {
        if (s == fourCC("nsrt"))
            result = true;
        else if (s == fourCC("volm") || s == fourCC("mute"))
            result = controlLocked(*d, address.scope, address.element)->settable;
    }
    if (settable)
        *settable = result;
    return HwStatus::ok;
}

OSStatus SimulatedMachine::getPropertyDataSize(
    ObjectID object, const PropertyAddress& address, uint32_t* size)
{
    std::lock_guard lock(mutex_);
    std::vector<uint8_t> out;
    OSStatus status = readProperty(object, address, out, nullptr);
    if (status == HwStatus::ok && size)
        *size = uint32_t(out.size());
    return status;
}

OSStatus SimulatedMachine::getPropertyData(
    ObjectID object, const PropertyAddress& address, uint32_t* ioSize, void* data)
{
    if (!ioSize || !data)
        return HwStatus::illegalOperation;
    std::vector<uint8_t> out;
    std::string text;
    OSStatus status;
    {
        std::lock_guard lock(mutex_);
        // An injected failure for this object and selector is returned before anything is read.
        if (failureLocked(SimFailure::Operation::propertyRead, object, address.selector, &status))
            return status;
        status = readProperty(object, address, out, &text);
    }
    if (status != HwStatus::ok)
        return status;
    const FourCharCode s = address.selector;
    const bool isText
        = s == fourCC("uid ") || s == fourCC("lnam") || s == fourCC("pbid") || s == fourCC("tuid");
    const bool isList = s == fourCC("dev#") || s == fourCC("prs#") || s == fourCC("stm#");
    if (isText) {
        if (*ioSize < sizeof(HwString*))
            return HwStatus::badPropertySize;
        // Each call hands out a newly allocated string object through the caller's buffer.
        HwString* ref = new HwString { text };
        std::memcpy(data, &ref, sizeof ref);
        *ioSize = sizeof ref;
        return HwStatus::ok;
    }
    if (isList) {
        // A list fills what fits.
        const uint32_t n = std::min<uint32_t>(*ioSize / 4, uint32_t(out.size() / 4));
        std::memcpy(data, out.data(), size_t(n) * 4);
        *ioSize = n * 4;
        return HwStatus::ok;
    }
    // Any other value needs room for all of it.
    if (*ioSize < out.size())
        return HwStatus::badPropertySize;
    std::memcpy(data, out.data(), out.size());
    *ioSize = uint32_t(out.size());
    return HwStatus::ok;
}

OSStatus SimulatedMachine::writeProperty(
    ObjectID object, const PropertyAddress& a, uint32_t size, const void* data, Changes& changes)
{
    const FourCharCode s = a.selector;
    if (object == kSystemObject) {
        if (s != fourCC("dOut"))
            return HwStatus::unknownProperty;
        if (size != sizeof(ObjectID))
            return HwStatus::badPropertySize;
        ObjectID id;
        std::memcpy(&id, data, sizeof id);
        SimDevice* d = presentDevice(id);
        // The new default must be a present device whose channelCount with false is nonzero, and a
        // change fires only when the id differs.
        if (!d || channelCount(*d, false) == 0)
            return HwStatus::illegalOperation;
        if (defaultOutput_ != id) {
            defaultOutput_ = id;
            changes.push_back({ kSystemObject, a });
        }
        return HwStatus::ok;
    }
    SimDevice* d = presentDevice(object);
    // For a non-device object, a readable property reports unsupportedOperation and an unreadable
    // one reports the read's error.
    if (!d) {
        std::vector<uint8_t> ignored;
        OSStatus status = readProperty(object, a, ignored, nullptr);
        return status == HwStatus::ok ? HwStatus::unsupportedOperation : status;
    }
    if (s == fourCC("nsrt")) {
        if (size != sizeof(double))
            return HwStatus::badPropertySize;
        double rate;
        std::memcpy(&rate, data, sizeof rate);
        // The negated range test also rejects NaN. The change is reported at global scope,
        // whatever scope the write used.
        if (!(rate >= 8000 && rate <= 384000))
            return HwStatus::illegalOperation;
        if (d->nominalRate != rate) {
            d->nominalRate = rate;
            changes.push_back({ object, { s, Scope::global, 0 } });
        }
        return HwStatus::ok;
    }
    if (s == fourCC("volm") || s == fourCC("mute")) {
        SimControl* c = controlLocked(*d, a.scope, a.element);
        if (!c || (s == fourCC("volm") ? !c->hasVolume : !c->hasMute))
            return HwStatus::unknownProperty;
        if (!c->settable)
            return HwStatus::unsupportedOperation;
        if (size != 4)
            return HwStatus::badPropertySize;
        if (s == fourCC("volm")) {
            float v;
            std::memcpy(&v, data, 4);
            if (std::isnan(v))
                return HwStatus::illegalOperation;
            // The value is clamped after NaN is rejected, so 1.5 is stored as 1.
            v = std::clamp(v, 0.0f, 1.0f);
            if (c->volume != v) {
                c->volume = v;
                changes.push_back({ object, a });
            }
        } else {
            uint32_t m;
            std::memcpy(&m, data, 4);
            // Any nonzero value is stored as 1, so writing 1 then 5 fires only one change.
            m = m ? 1 : 0;
            if (c->mute != m) {
                c->mute = m;
                changes.push_back({ object, a });
            }
        }
        return HwStatus::ok;
    }
    std::vector<uint8_t> ignored;
    // Other device properties are read-only when readable.
    OSStatus status = readDeviceProperty(*d, a, ignored);
    return status == HwStatus::ok ? HwStatus::unsupportedOperation : status;
}

OSStatus SimulatedMachine::setPropertyData(
    ObjectID object, const PropertyAddress& address, uint32_t size, const void* data)
{
    if (!data)
        return HwStatus::illegalOperation;
    Changes changes;
    OSStatus status;
    {
        std::lock_guard lock(mutex_);
        if (failureLocked(SimFailure::Operation::propertyWrite, object, address.selector, &status))
            return status;
        status = writeProperty(object, address, size, data, changes);
    }
    fire(changes);
    return status;
}

OSStatus SimulatedMachine::addPropertyListener(ObjectID object, const PropertyAddress& address,
    Dispatcher dispatcher, ListenerBlock block, ListenerToken* token)
{
    if (!block || !token)
        return HwStatus::illegalOperation;
    {
        std::lock_guard lock(mutex_);
        // Devices need only exist, not be present. The listener is registered after mutex_ is
        // released.
        if (object != kSystemObject && !findDevice(object) && !findProcess(object) && !findTap(object))
            return HwStatus::badObject;
    }
    *token = listeners_.add(object, address, std::move(dispatcher), std::move(block));
    return HwStatus::ok;
}

OSStatus SimulatedMachine::removePropertyListener(
    ObjectID object, const PropertyAddress& address, ListenerToken token)
{
    // Removing a listener that does not match gives illegalOperation.
    return listeners_.remove(object, address, token) ? HwStatus::ok : HwStatus::illegalOperation;
}
