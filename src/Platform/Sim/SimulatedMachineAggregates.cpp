// Aggregate devices and process taps of the simulated machine.
#include "Platform/Sim/SimulatedMachine.h"

#include <algorithm>

#include "Platform/Uuid.h"

namespace {

// Strings stay empty and flags stay false when their keys are absent. The two lists keep only each
// entry's "uid", in order, with duplicates included.
struct AggregateRequest {
    std::string name, uid, master;
    bool isPrivate = false, tapAutostart = false;
    std::vector<std::string> subDevices, taps;
};

// Reads the description's keys; false when a key has the wrong type.
bool parseRequest(const nlohmann::json& j, AggregateRequest& r)
{
    // A non-object fails at once, and a missing key keeps the value already in r.
    if (!j.is_object())
        return false;
    // A present key of the wrong type fails the whole parse: {"name": 5} fails, while {} passes
    // with an empty name.
    auto text = [&](const char* key, std::string& out) {
        if (!j.contains(key))
            return true;
        if (!j[key].is_string())
            return false;
        out = j[key].get<std::string>();
        return true;
    };
    auto flag = [&](const char* key, bool& out) {
        if (!j.contains(key))
            return true;
        if (!j[key].is_boolean())
            return false;
        out = j[key].get<bool>();
        return true;
    };
    // Each entry must be an object with a string "uid". An optional "drift" must be boolean, but
    // its value is not kept.
    auto uids = [&](const char* key, std::vector<std::string>& out) {
        if (!j.contains(key))
            return true;
        if (!j[key].is_array())
            return false;
        for (const auto& entry : j[key]) {
            if (!entry.is_object() || !entry.contains("uid") || !entry["uid"].is_string())
                return false;
            if (entry.contains("drift") && !entry["drift"].is_boolean())
                return false;
            out.push_back(entry["uid"].get<std::string>());
        }
        return true;
    };
    // "clock" and "stacked" are type-checked only, and their values are dropped.
    std::string clock;
    bool stacked = false;
    // The chain stops at the first bad key, so fields parsed before it stay set; callers drop r
    // whenever this returns false.
    return text("name", r.name) && text("uid", r.uid) && text("master", r.master) && text("clock", clock)
        && flag("private", r.isPrivate) && flag("stacked", stacked) && flag("tapautostart", r.tapAutostart)
        && uids("subdevices", r.subDevices) && uids("taps", r.taps);
}

// Converts through unsigned char so that bytes above 127 never reach toupper as negative values;
// "ab-1f" becomes "AB-1F".
std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

}

// Past the null check, *device is kUnknownObject on every failure. Checks run in this order: parse
// and non-empty uid, injected failure, UID clash, master and sub-devices, then taps.
OSStatus SimulatedMachine::createAggregateDevice(const nlohmann::json& description, ObjectID* device)
{
    if (!device)
        return HwStatus::illegalOperation;
    *device = kUnknownObject;
    AggregateRequest request;
    // A description without "uid" parses cleanly but leaves uid empty, so it is rejected here.
    if (!parseRequest(description, request) || request.uid.empty())
        return HwStatus::illegalOperation;
    Changes changes;
    {
        std::lock_guard lock(mutex_);
        OSStatus status;
        if (failureLocked(SimFailure::Operation::createAggregate, 0, 0, &status))
            return status;
        // Only a present device blocks the UID; an absent leftover with the same UID is erased
        // below and replaced.
        if (SimDevice* existing = deviceByUID(request.uid); existing && existing->present)
            return HwStatus::illegalOperation;
        // Null for an unknown, absent or aggregate UID, so an aggregate never serves as master or
        // sub-device of another. An empty master passes the check below.
        auto physical = [&](const std::string& uid) {
            SimDevice* d = deviceByUID(uid);
            return d && d->present && !d->isAggregate() ? d : nullptr;
        };
        if (!request.master.empty() && !physical(request.master))
            return HwStatus::badDevice;
        for (const std::string& uid : request.subDevices)
            if (!physical(uid))
                return HwStatus::badDevice;
        // Upper-cased in place, so the aggregate stores the same form that was looked up.
        for (std::string& uuid : request.taps) {
            uuid = upper(uuid);
            if (!tapByUUID(uuid))
                return HwStatus::badObject;
        }
        // A leftover of the same UID that lost its sub-devices is replaced.
        devices_.eraseIf([&](const auto& d) { return d->uid == request.uid && !d->present; });

        auto d = std::make_unique<SimDevice>();
        d->id = newID();
        d->uid = request.uid;
        d->name = request.name;
        d->transport = fourCC("grup");
        // Master "A" takes A's rate, and no master with sub-devices B and C takes B's. When
        // neither names a physical device, the machine's rate is used.
        const std::string& clockUID = !request.master.empty() ? request.master
            : !request.subDevices.empty()                     ? request.subDevices.front()
                                                              : std::string();
        SimDevice* clock = physical(clockUID);
        d->nominalRate = clock ? clock->nominalRate : sampleRate_;
        d->aggregate = std::make_unique<SimAggregate>();
        SimAggregate& a = *d->aggregate;
        a.isPrivate = request.isPrivate;
        a.master = request.master;
        a.subDevices = request.subDevices;
        a.taps = request.taps;
        a.tapAutostart = request.tapAutostart;
        // Streams are ordered as sub-device inputs in list order, then one input per tap, then
        // sub-device outputs. For example, B with two inputs and one output plus tap T gives B in
        // 0, B in 1, T, B out 0. physical(uid) is non-null here because each sub-device passed the
        // check above under this lock.
        for (const std::string& uid : a.subDevices)
            for (size_t i = 0; i < physical(uid)->inputs.size(); ++i)
                a.streams.push_back({ newID(), true, uid, i, "" });
        for (const std::string& uuid : a.taps)
            a.streams.push_back({ newID(), true, "", 0, uuid });
        for (const std::string& uid : a.subDevices)
            for (size_t i = 0; i < physical(uid)->outputs.size(); ++i)
                a.streams.push_back({ newID(), false, uid, i, "" });
        for (uint32_t element : { 0u, 1u }) {
            SimControl& c = d->controls[{ Scope::output, element }];
            c.hasVolume = c.hasMute = true;
        }
        d->stats.sampleRate = sampleRate_;
        *device = d->id;
        // The ID was written out before ownership moves into devices_.
        devices_.add(std::move(d));
        changes.push_back({ kSystemObject, devicesAddress });
    }
    fire(changes);
    return HwStatus::ok;
}

// Stops the aggregate's callbacks and takes its runner under the lock. settle then waits for
// running callbacks and joins the runner without the lock held.
OSStatus SimulatedMachine::destroyAggregateDevice(ObjectID device)
{
    Stopping stopping;
    {
        std::lock_guard lock(mutex_);
        SimDevice* d = findDevice(device);
        if (!d)
            return HwStatus::badObject;
        if (!d->isAggregate())
            return HwStatus::illegalOperation;
        stopProcsLocked(*d, stopping.procs);
        stopping.runners.push_back(takeRunnerLocked(device));
        devices_.eraseIf([&](const auto& x) { return x.get() == d; });
        stopping.changes.push_back({ kSystemObject, devicesAddress });
    }
    settle(stopping);
    return HwStatus::ok;
}

OSStatus SimulatedMachine::createProcessTap(const TapDescription& description, ObjectID* tap)
{
    if (!tap)
        return HwStatus::illegalOperation;
    *tap = kUnknownObject;
    auto t = std::make_unique<SimTap>();
    t->description = description;
    // Any given uuid must parse and is stored in canonical form, so two spellings of one UUID
    // clash below. An unparsable one fails before the lock is taken.
    if (description.uuid.empty()) {
        t->description.uuid = Uuid::random().string();
    } else if (auto parsed = Uuid::parse(description.uuid)) {
        t->description.uuid = parsed->string();
    } else {
        return HwStatus::illegalOperation;
    }
    std::lock_guard lock(mutex_);
    OSStatus status;
    if (failureLocked(SimFailure::Operation::createTap, 0, 0, &status))
        return status;
    if (tapByUUID(t->description.uuid))
        return HwStatus::illegalOperation;
    // An empty process list passes.
    for (ObjectID p : description.processes)
        if (!findProcess(p))
            return HwStatus::badObject;
    t->id = newID();
    *tap = t->id;
    taps_.push_back(std::move(t));
    return HwStatus::ok;
}

OSStatus SimulatedMachine::destroyProcessTap(ObjectID tap)
{
    std::lock_guard lock(mutex_);
    // Reports badObject when no tap had this ID. Aggregates naming the removed tap keep its UUID,
    // and routesLocked skips it.
    const size_t before = taps_.size();
    std::erase_if(taps_, [&](const auto& t) { return t->id == tap; });
    return taps_.size() == before ? HwStatus::badObject : HwStatus::ok;
}

size_t SimulatedMachine::tapCount() const
{
    std::lock_guard lock(mutex_);
    return taps_.size();
}
