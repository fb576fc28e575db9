#include "Platform/Sim/IOThread.h"

IOThread::IOThread(std::function<void()> cycle, std::chrono::nanoseconds period,
    std::chrono::steady_clock::time_point firstWake)
    : cycle_(std::move(cycle))
    , period_(period)
    , firstWake_(firstWake)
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
    auto next = firstWake_;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (wake_.wait_until(lock, next, [this] { return stop_; }))
                break;
        }
        cycle_();
        // Keep the phase; wakes missed while late are skipped, not run in a burst.
        const auto now = std::chrono::steady_clock::now();
        next += period_;
        if (next <= now)
            next += period_ * ((now - next) / period_ + 1);
    }
}
