/*
 * Runs the cycle on its own thread once per period until requestStop sets stop_ under the mutex
 * and wakes the wait; the destructor then joins the thread, or detaches it when it runs on the
 * loop thread.
 */
#include "Platform/IOThread.h"

// thread_ is declared last, so run() starts only after every other member is initialised.
IOThread::IOThread(std::function<void()> cycle, std::chrono::nanoseconds period)
    : cycle_(std::move(cycle))
    , period_(period)
    , thread_([this] { run(); })
{
}

IOThread::~IOThread()
{
    requestStop();
    if (isCurrentThread())
        thread_.detach(); // the cycle owns the last reference; the loop ends after it returns
    else
        join();
}

void IOThread::requestStop()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

void IOThread::join()
{
    if (thread_.joinable() && !isCurrentThread())
        thread_.join();
}

void IOThread::run()
{
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    for (;;) {
        next += period_;
        {
            std::unique_lock lock(mutex_);
            if (wake_.wait_until(lock, next, [this] { return stop_; }))
                break;
        }
        cycle_();
        const auto now = Clock::now();
        // A cycle ending more than four periods late resets the schedule to now; smaller lateness
        // is caught up at once, e.g. with a 10 ms period and 25 ms late, the next waits return
        // immediately.
        if (now - next > 4 * period_)
            next = now;
    }
}
