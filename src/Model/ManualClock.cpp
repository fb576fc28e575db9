/*
 * Simulates a steady clock and a wall date for tests. Timers live in a map keyed by id; advance()
 * repeatedly takes the earliest due entry, moves now_ to it and runs its work, and a Handle
 * removes its entry when destroyed. The clock must be owned by a std::shared_ptr, or
 * weak_from_this is empty and handles cancel nothing.
 */
#include "Model/ManualClock.h"

// A handle that outlives the clock finds the weak pointer expired and does nothing; cancelling a
// one-shot that already fired erases nothing.
class ManualClock::Handle : public StoreClock::Timer {
public:
    Handle(std::weak_ptr<ManualClock> clock, uint64_t id)
        : clock_(std::move(clock))
        , id_(id)
    {
    }
    ~Handle() override
    {
        if (auto clock = clock_.lock())
            clock->cancel(id_);
    }

private:
    std::weak_ptr<ManualClock> clock_;
    uint64_t id_;
};

ManualClock::ManualClock()
    : now_(std::chrono::steady_clock::time_point {} + std::chrono::hours(1000))
    , date_(ReferenceClock::from_sys(std::chrono::sys_days { std::chrono::year { 2026 } / 3 / 1 }
          + std::chrono::hours(9) + std::chrono::minutes(5) + std::chrono::seconds(7)))
    , dateSetAt_(now_)
{
}

Date ManualClock::date() const
{
    // The date moves with now_ from the moment it was last set: set it, advance 90 seconds, and
    // date() reads 90 seconds later.
    return date_ + std::chrono::duration_cast<ReferenceClock::duration>(now_ - dateSetAt_);
}

void ManualClock::setDate(Date date)
{
    date_ = date;
    dateSetAt_ = now_;
}

uint64_t ManualClock::add(Seconds first, Seconds interval, std::function<void()> work)
{
    // Ids only grow, so map order is creation order, which advance() uses to break ties.
    const uint64_t id = nextID_++;
    entries_[id] = Entry { now_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(first),
        interval, std::move(work) };
    return id;
}

std::unique_ptr<StoreClock::Timer> ManualClock::repeat(Seconds interval, std::function<void()> work)
{
    return std::make_unique<Handle>(weak_from_this(), add(interval, interval, std::move(work)));
}

std::unique_ptr<StoreClock::Timer> ManualClock::after(Seconds delay, std::function<void()> work)
{
    return std::make_unique<Handle>(weak_from_this(), add(delay, Seconds::zero(), std::move(work)));
}

void ManualClock::advance(Seconds by)
{
    const TimePoint end = now_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(by);
    for (;;) {
        // The earliest due entry; ties go to the older timer.
        auto next = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second.due <= end && (next == entries_.end() || it->second.due < next->second.due))
                next = it;
        if (next == entries_.end())
            break;
        now_ = next->second.due;
        // The work may cancel or add timers, so run a copy and look the entry up again afterwards.
        auto work = next->second.work;
        // A repeating entry is rescheduled before its work runs and a one-shot is erased first; a
        // zero interval means once, so repeat(0) fires a single time. Interval 10 s with
        // advance(25 s) fires at 10 and 20, then now_ ends at 25.
        if (next->second.interval > Seconds::zero())
            next->second.due
                += std::chrono::duration_cast<std::chrono::steady_clock::duration>(next->second.interval);
        else
            entries_.erase(next);
        work();
    }
    now_ = end;
}
