// A StoreClock that only moves when told to: advance() runs every timer that falls due, in time
// order, on the calling thread. Used by tests to step the store deterministically.
#pragma once

#include "Model/StoreClock.h"

#include <cstdint>
#include <map>
#include <memory>

class ManualClock : public StoreClock, public std::enable_shared_from_this<ManualClock> {
public:
    ManualClock();

    TimePoint now() const override { return now_; }
    // Starts at 2026-03-01 09:05:07 UTC and moves with advance().
    Date date() const override;
    void setDate(Date date);
    std::unique_ptr<Timer> repeat(Seconds interval, std::function<void()> work) override;
    std::unique_ptr<Timer> after(Seconds delay, std::function<void()> work) override;

    // Moves time forward, firing due timers at their own times.
    void advance(Seconds by);
    // How many timers are scheduled.
    size_t pendingTimers() const { return entries_.size(); }

private:
    struct Entry {
        TimePoint due;
        Seconds interval; // zero: once
        std::function<void()> work;
    };
    class Handle;

    uint64_t add(Seconds first, Seconds interval, std::function<void()> work);
    void cancel(uint64_t id) { entries_.erase(id); }

    TimePoint now_;
    Date date_; // the date at dateSetAt_
    TimePoint dateSetAt_;
    uint64_t nextID_ = 1;
    std::map<uint64_t, Entry> entries_;
};
