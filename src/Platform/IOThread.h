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
    IOThread(std::function<void()> cycle, std::chrono::nanoseconds period);
    ~IOThread(); // requests the stop and joins; must not run on the thread itself

    void requestStop();
    void join();
    bool isCurrentThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void run();

    std::function<void()> cycle_;
    std::chrono::nanoseconds period_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};
