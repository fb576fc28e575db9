// A hardware layer that hands every call to another one; tests override single calls to show
// answers the simulated machine never gives (a process object of pid 0, for example).
#pragma once

#include <memory>

#include "Platform/HardwareLayer.h"

// Every override passes its arguments straight to the wrapped layer and returns its status
// unchanged, so a subclass that overrides one call keeps all the others behaving as the wrapped
// layer does.
class ForwardingLayer : public HardwareLayer {
public:
    // Shares ownership of the wrapped layer, so it lives at least as long as this one.
    explicit ForwardingLayer(std::shared_ptr<HardwareLayer> inner)
        : inner_(std::move(inner))
    {
    }

    bool hasProperty(ObjectID o, const PropertyAddress& a) override { return inner_->hasProperty(o, a); }
    OSStatus isPropertySettable(ObjectID o, const PropertyAddress& a, bool* s) override
    {
        return inner_->isPropertySettable(o, a, s);
    }
    OSStatus getPropertyDataSize(ObjectID o, const PropertyAddress& a, uint32_t* size) override
    {
        return inner_->getPropertyDataSize(o, a, size);
    }
    OSStatus getPropertyData(ObjectID o, const PropertyAddress& a, uint32_t* ioSize, void* data) override
    {
        return inner_->getPropertyData(o, a, ioSize, data);
    }
    OSStatus setPropertyData(ObjectID o, const PropertyAddress& a, uint32_t size, const void* data) override
    {
        return inner_->setPropertyData(o, a, size, data);
    }
    OSStatus addPropertyListener(
        ObjectID o, const PropertyAddress& a, Dispatcher d, ListenerBlock b, ListenerToken* t) override
    {
        // The dispatcher and listener block are moved on, so the wrapped layer receives the
        // caller's own objects.
        return inner_->addPropertyListener(o, a, std::move(d), std::move(b), t);
    }
    OSStatus removePropertyListener(ObjectID o, const PropertyAddress& a, ListenerToken t) override
    {
        return inner_->removePropertyListener(o, a, t);
    }
    OSStatus createAggregateDevice(const nlohmann::json& d, ObjectID* id) override
    {
        return inner_->createAggregateDevice(d, id);
    }
    OSStatus destroyAggregateDevice(ObjectID id) override { return inner_->destroyAggregateDevice(id); }
    OSStatus createProcessTap(const TapDescription& d, ObjectID* tap) override
    {
        return inner_->createProcessTap(d, tap);
    }
    OSStatus destroyProcessTap(ObjectID tap) override { return inner_->destroyProcessTap(tap); }
    OSStatus createIOProc(ObjectID d, IOBlock b, IOProcID* p) override
    {
        return inner_->createIOProc(d, std::move(b), p);
    }
    OSStatus startDevice(ObjectID d, IOProcID p) override { return inner_->startDevice(d, p); }
    OSStatus stopDevice(ObjectID d, IOProcID p) override { return inner_->stopDevice(d, p); }
    OSStatus destroyIOProc(ObjectID d, IOProcID p) override { return inner_->destroyIOProc(d, p); }

protected:
    // Lets an override fall back to the wrapped layer's answer for the cases it does not change.
    HardwareLayer& inner() { return *inner_; }

private:
    // Set once in the constructor; every call goes through it.
    std::shared_ptr<HardwareLayer> inner_;
};
