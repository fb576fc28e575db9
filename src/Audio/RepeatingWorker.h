// A serial worker thread that runs one function at a fixed interval until stopped; the stand-in
// for a repeating timer on a serial queue.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class RepeatingWorker {
public:
    // The first tick comes one interval after construction. Missed ticks are not made up.
    RepeatingWorker(std::string name, std::chrono::nanoseconds interval, std::function<void()> tick);
    ~RepeatingWorker();
    RepeatingWorker(const RepeatingWorker&) = delete;
    RepeatingWorker& operator=(const RepeatingWorker&) = delete;

    // Waits for a running tick; no tick starts after it returns. Repeated calls do nothing.
    void stop();

private:
    void run();

    const std::string name_;
    const std::chrono::nanoseconds interval_;
    const std::function<void()> tick_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};
