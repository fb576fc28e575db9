// The store's only source of time: "now", repeating timers and delayed work. The program runs on
// Qt's timers; tests install a ManualClock and move time by hand.
#pragma once

#include "Model/ReferenceDate.h"

#include <chrono>
#include <functional>
#include <memory>

class StoreClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Seconds = std::chrono::duration<double>;

    // Stops its work when destroyed.
    class Timer {
    public:
        virtual ~Timer() = default;
    };

    virtual ~StoreClock() = default;

    virtual TimePoint now() const = 0;
    // The calendar date, for what the user reads (file names, dates of scenes).
    virtual Date date() const { return ReferenceClock::now(); }
    // Calls `work` on the main thread every `interval` until the timer is destroyed.
    virtual std::unique_ptr<Timer> repeat(Seconds interval, std::function<void()> work) = 0;
    // Calls `work` once on the main thread after `delay`, unless the timer is destroyed first.
    virtual std::unique_ptr<Timer> after(Seconds delay, std::function<void()> work) = 0;

    // The clock of the program: the steady clock and QTimers of the calling (main) thread.
    static std::shared_ptr<StoreClock> system();
};
