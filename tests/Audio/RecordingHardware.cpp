/*
 * Passes calls through to an inner hardware layer while noting, under one mutex, each process-tap
 * description and rate write. It tracks the private aggregates created through it, and while a
 * stubborn rate is set, stream-format reads of their output streams report that rate instead. When
 * followsWrites is on, a rate write releases an aggregate from that set, and a countdown lets one
 * tap creation fail.
 */
#include "RecordingHardware.h"

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

RecordingHardware::RecordingHardware(std::shared_ptr<HardwareLayer> inner)
    : ForwardingLayer(std::move(inner))
{
}

std::vector<TapDescription> RecordingHardware::taps() const
{
    std::lock_guard lock(mutex_);
    return taps_;
}

std::vector<RecordingHardware::RateWrite> RecordingHardware::rateWrites() const
{
    std::lock_guard lock(mutex_);
    return rateWrites_;
}

void RecordingHardware::setStubbornOutputRate(std::optional<double> rate, bool followsWrites)
{
    std::lock_guard lock(mutex_);
    stubbornRate_ = rate;
    followsWrites_ = followsWrites;
}

// Copies the aggregate set under the lock and queries the inner layer outside it. Up to 16 stream
// IDs are read per aggregate, and size / 4 turns the returned byte count into an ID count.
bool RecordingHardware::isStubbornOutputStream(ObjectID stream)
{
    std::set<ObjectID> aggregates;
    {
        std::lock_guard lock(mutex_);
        if (!stubbornRate_)
            return false;
        aggregates = privateAggregates_;
    }
    const PropertyAddress streams { fourCC("stm#"), Scope::output, 0 };
    for (ObjectID aggregate : aggregates) {
        ObjectID ids[16] {};
        uint32_t size = sizeof ids;
        if (inner().getPropertyData(aggregate, streams, &size, ids) == HwStatus::ok
            && std::find(ids, ids + size / 4, stream) != ids + size / 4)
            return true;
    }
    return false;
}

OSStatus RecordingHardware::getPropertyData(
    ObjectID object, const PropertyAddress& address, uint32_t* ioSize, void* data)
{
    const OSStatus status = inner().getPropertyData(object, address, ioSize, data);
    // Only a successful read of a whole stream description is changed, and only its sample rate is
    // replaced.
    if (status == HwStatus::ok && address.selector == fourCC("sfmt") && *ioSize == sizeof(StreamDescription)
        && isStubbornOutputStream(object)) {
        std::lock_guard lock(mutex_);
        StreamDescription format;
        std::memcpy(&format, data, sizeof format);
        format.sampleRate = *stubbornRate_;
        std::memcpy(data, &format, sizeof format);
    }
    return status;
}

OSStatus RecordingHardware::setPropertyData(
    ObjectID object, const PropertyAddress& address, uint32_t size, const void* data)
{
    // Recorded before forwarding, so writes the inner layer rejects are noted too.
    if (address.selector == fourCC("nsrt") && size == sizeof(double)) {
        std::lock_guard lock(mutex_);
        double rate;
        std::memcpy(&rate, data, sizeof rate);
        rateWrites_.push_back({ object, rate });
        if (followsWrites_)
            privateAggregates_.erase(object);
    }
    return inner().setPropertyData(object, address, size, data);
}

OSStatus RecordingHardware::createAggregateDevice(const nlohmann::json& description, ObjectID* device)
{
    const OSStatus status = inner().createAggregateDevice(description, device);
    if (status == HwStatus::ok && description.value("private", false)) {
        std::lock_guard lock(mutex_);
        privateAggregates_.insert(*device);
    }
    return status;
}

OSStatus RecordingHardware::destroyAggregateDevice(ObjectID device)
{
    {
        std::lock_guard lock(mutex_);
        privateAggregates_.erase(device);
    }
    return inner().destroyAggregateDevice(device);
}

void RecordingHardware::failTapCreation(int after, OSStatus status)
{
    std::lock_guard lock(mutex_);
    tapsBeforeFailure_ = after;
    tapFailure_ = status;
}

OSStatus RecordingHardware::createProcessTap(const TapDescription& description, ObjectID* tap)
{
    {
        std::lock_guard lock(mutex_);
        taps_.push_back(description);
        // tapsBeforeFailure_ counts down the creations that pass. At 0 this call fails without
        // reaching the inner layer, and the counter resets to -1, where nothing fails. For
        // example, after failTapCreation(1, s) the first creation passes and the second returns s.
        if (tapsBeforeFailure_ == 0) {
            tapsBeforeFailure_ = -1;
            return tapFailure_;
        }
        if (tapsBeforeFailure_ > 0)
            --tapsBeforeFailure_;
    }
    return inner().createProcessTap(description, tap);
}
