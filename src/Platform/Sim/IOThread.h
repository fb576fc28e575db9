// A thread that runs one cycle function at a fixed period on the steady clock (a device's I/O
// thread, or the machine's own clock). A late thread skips ahead instead of bursting.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class IOThread {
public:
    // The first cycle runs at firstWake, the following ones a period apart; missed wakes are skipped.
    IOThread(std::function<void()> cycle, std::chrono::nanoseconds period,
        std::chrono::steady_clock::time_point firstWake);
    ~IOThread(); // requests the stop and joins; must not run on the thread itself

    void requestStop();
    void join();
    bool isCurrentThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void run();

    std::function<void()> cycle_;
    std::chrono::nanoseconds period_;
    std::chrono::steady_clock::time_point firstWake_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};
