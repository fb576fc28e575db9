/*
 * The constructor starts a thread running run. run waits on the condition variable until the next
 * deadline, calls the tick without holding the lock, then moves the deadline forward. stop sets
 * the flag under the mutex, wakes the thread and joins it.
 */
#include "Audio/RepeatingWorker.h"

#include <pthread.h>

// thread_ is declared last, so every other member exists before run starts.
RepeatingWorker::RepeatingWorker(
    std::string name, std::chrono::nanoseconds interval, std::function<void()> tick)
    : name_(std::move(name))
    , interval_(interval)
    , tick_(std::move(tick))
    , thread_([this] { run(); })
{
}

RepeatingWorker::~RepeatingWorker()
{
    stop();
}

void RepeatingWorker::stop()
{
    {
        std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Skips the join when a tick calls stop itself, which would otherwise wait on its own thread.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void RepeatingWorker::run()
{
    // Thread names are limited to 15 characters; the end of the name is the telling part.
    const std::string shortName = name_.size() > 15 ? name_.substr(name_.size() - 15) : name_;
    pthread_setname_np(pthread_self(), shortName.c_str());

    auto next = std::chrono::steady_clock::now() + interval_;
    std::unique_lock lock(mutex_);
    while (!wake_.wait_until(lock, next, [this] { return stopping_; })) {
        lock.unlock();
        tick_();
        const auto now = std::chrono::steady_clock::now();
        // With a 50 ms interval, a tick lasting 120 ms moves the deadline forward three steps,
        // past now.
        do
            next += interval_;
        while (next <= now);
        lock.lock();
    }
}
