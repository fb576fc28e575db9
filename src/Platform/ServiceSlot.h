// Holds the process's current implementation of a platform service. Reads on hot paths are a
// single atomic load; the shared_ptr keeps the object alive until it is replaced.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

template <class T> class ServiceSlot {
public:
    T* get() const { return current_.load(std::memory_order_acquire); }

    void install(std::shared_ptr<T> service)
    {
        std::lock_guard lock(mutex_);
        current_.store(service.get(), std::memory_order_release);
        held_ = std::move(service);
    }

    // The current service, or the one makeDefault() gives when none is installed yet.
    template <class Make> T& getOrInstall(Make makeDefault)
    {
        if (T* current = get())
            return *current;
        std::lock_guard lock(mutex_);
        if (!current_.load(std::memory_order_acquire)) {
            held_ = makeDefault();
            current_.store(held_.get(), std::memory_order_release);
        }
        return *current_.load(std::memory_order_acquire);
    }

    std::shared_ptr<T> shared() const
    {
        std::lock_guard lock(mutex_);
        return held_;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<T> held_;
    std::atomic<T*> current_ { nullptr };
};

// Installs the simulated machine from TAVRINE_SIM when no service has been installed yet; a
// malformed profile ends the process with a message.
void ensurePlatformServices();
