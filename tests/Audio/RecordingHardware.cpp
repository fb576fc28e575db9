#include "RecordingHardware.h"

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

RecordingHardware::RecordingHardware(std::shared_ptr<HardwareLayer> inner)
    : inner_(std::move(inner))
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
        if (inner_->getPropertyData(aggregate, streams, &size, ids) == HwStatus::ok
            && std::find(ids, ids + size / 4, stream) != ids + size / 4)
            return true;
    }
    return false;
}

bool RecordingHardware::hasProperty(ObjectID object, const PropertyAddress& address)
{
    return inner_->hasProperty(object, address);
}

OSStatus RecordingHardware::isPropertySettable(
    ObjectID object, const PropertyAddress& address, bool* settable)
{
    return inner_->isPropertySettable(object, address, settable);
}

OSStatus RecordingHardware::getPropertyDataSize(
    ObjectID object, const PropertyAddress& address, uint32_t* size)
{
    return inner_->getPropertyDataSize(object, address, size);
}

OSStatus RecordingHardware::getPropertyData(
    ObjectID object, const PropertyAddress& address, uint32_t* ioSize, void* data)
{
    const OSStatus status = inner_->getPropertyData(object, address, ioSize, data);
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
    if (address.selector == fourCC("nsrt") && size == sizeof(double)) {
        std::lock_guard lock(mutex_);
        double rate;
        std::memcpy(&rate, data, sizeof rate);
        rateWrites_.push_back({ object, rate });
        if (followsWrites_)
            privateAggregates_.erase(object);
    }
    return inner_->setPropertyData(object, address, size, data);
}

OSStatus RecordingHardware::addPropertyListener(ObjectID object, const PropertyAddress& address,
    Dispatcher dispatcher, ListenerBlock block, ListenerToken* token)
{
    return inner_->addPropertyListener(object, address, std::move(dispatcher), std::move(block), token);
}

OSStatus RecordingHardware::removePropertyListener(
    ObjectID object, const PropertyAddress& address, ListenerToken token)
{
    return inner_->removePropertyListener(object, address, token);
}

OSStatus RecordingHardware::createAggregateDevice(const nlohmann::json& description, ObjectID* device)
{
    const OSStatus status = inner_->createAggregateDevice(description, device);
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
    return inner_->destroyAggregateDevice(device);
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
        if (tapsBeforeFailure_ == 0) {
            tapsBeforeFailure_ = -1;
            return tapFailure_;
        }
        if (tapsBeforeFailure_ > 0)
            --tapsBeforeFailure_;
    }
    return inner_->createProcessTap(description, tap);
}

OSStatus RecordingHardware::destroyProcessTap(ObjectID tap)
{
    return inner_->destroyProcessTap(tap);
}

OSStatus RecordingHardware::createIOProc(ObjectID device, IOBlock block, IOProcID* proc)
{
    return inner_->createIOProc(device, std::move(block), proc);
}

OSStatus RecordingHardware::startDevice(ObjectID device, IOProcID proc)
{
    return inner_->startDevice(device, proc);
}

OSStatus RecordingHardware::stopDevice(ObjectID device, IOProcID proc)
{
    return inner_->stopDevice(device, proc);
}

OSStatus RecordingHardware::destroyIOProc(ObjectID device, IOProcID proc)
{
    return inner_->destroyIOProc(device, proc);
}
