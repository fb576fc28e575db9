// A hardware layer in front of the simulated machine that remembers the process taps and rate
// changes asked of it, and can play an output device whose clock will not follow the tap: the
// output streams of private aggregates then report a rate of their own. It can also fail one
// process-tap creation.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "ForwardingLayer.h"

class RecordingHardware : public ForwardingLayer {
public:
    explicit RecordingHardware(std::shared_ptr<HardwareLayer> inner);

    struct RateWrite {
        ObjectID device;
        double rate;
    };
    std::vector<TapDescription> taps() const;
    std::vector<RateWrite> rateWrites() const;
    // Output rate of private aggregates; `followsWrites`: a rate write makes the device follow.
    void setStubbornOutputRate(std::optional<double> rate, bool followsWrites);
    // The tap creation after the next `after` ones fails with `status`.
    void failTapCreation(int after, OSStatus status);

    OSStatus getPropertyData(
        ObjectID object, const PropertyAddress& address, uint32_t* ioSize, void* data) override;
    OSStatus setPropertyData(
        ObjectID object, const PropertyAddress& address, uint32_t size, const void* data) override;
    OSStatus createAggregateDevice(const nlohmann::json& description, ObjectID* device) override;
    OSStatus destroyAggregateDevice(ObjectID device) override;
    OSStatus createProcessTap(const TapDescription& description, ObjectID* tap) override;

private:
    bool isStubbornOutputStream(ObjectID stream);

    mutable std::mutex mutex_;
    std::vector<TapDescription> taps_;
    std::vector<RateWrite> rateWrites_;
    std::optional<double> stubbornRate_;
    bool followsWrites_ = false;
    std::set<ObjectID> privateAggregates_;
    int tapsBeforeFailure_ = -1;
    OSStatus tapFailure_ = HwStatus::ok; // those whose output still runs at the stubborn rate
};
