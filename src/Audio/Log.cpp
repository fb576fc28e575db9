#include "Audio/Log.h"

#include "Audio/AppPaths.h"
#include "Audio/LogFormat.h"
#include "Platform/FileDescriptor.h"

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kFileName = "log.txt";

std::string timestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text, length);
}

struct Line {
    std::filesystem::path home; // read at the call, so the line goes where HOME pointed then
    std::string message;
};

// Appends lines to the log file of a home folder; remembers the last folder it created.
class Appender {
public:
    void append(const Line& line)
    {
        if (line.home != home_) {
            home_ = line.home;
            std::error_code ignored;
            const auto folder = AppPaths::appSupport(home_);
            std::filesystem::create_directories(folder, ignored);
            file_ = folder / kFileName;
        }
        // Every line passes here: what a message carries (a name from a file, say) cannot run in a
        // terminal that shows the log, nor start a line of its own.
        const std::string text = "[" + timestamp() + "] " + LogFormat::escaped(line.message) + "\n";
        const int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        FileDescriptor::writeAll(fd, text);
        ::close(fd);
    }

private:
    std::filesystem::path home_;
    std::filesystem::path file_;
};

// The serial writer: one background thread drains the queue in order. It is never destroyed (lines
// may still arrive from other static destructors); at exit the thread drains and is joined, and any
// later line is written on the caller's thread.
class Writer {
public:
    static Writer& shared()
    {
        static Writer* writer = [] {
            auto* created = new Writer;
            std::atexit([] { Writer::shared().stop(); });
            return created;
        }();
        return *writer;
    }

    void post(Line line)
    {
        std::unique_lock lock(mutex_);
        if (!running_ && !stopped_) {
            try {
                thread_ = std::thread([this] { run(); });
                running_ = true;
            } catch (...) {
                stopped_ = true; // no thread to be had: write in place from now on
            }
        }
        if (!running_) {
            appender_.append(line);
            return;
        }
        queue_.push_back(std::move(line));
        ++posted_;
        wake_.notify_one();
    }

    void flush()
    {
        std::unique_lock lock(mutex_);
        const uint64_t target = posted_;
        drained_.wait(lock, [&] { return written_ >= target || !running_; });
    }

    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
            wake_.notify_one();
        }
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
            thread_.join();
    }

private:
    void run()
    {
        pthread_setname_np(pthread_self(), "tavrine.log");
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return !queue_.empty() || stopped_; });
            if (queue_.empty()) {
                running_ = false;
                drained_.notify_all();
                return;
            }
            Line line = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            appender_.append(line);
            lock.lock();
            ++written_;
            drained_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::deque<Line> queue_;
    uint64_t posted_ = 0;
    uint64_t written_ = 0;
    bool running_ = false;
    bool stopped_ = false;
    std::thread thread_;
    Appender appender_; // used by the thread, or under the lock once there is none
};

}

namespace Log {

void write(const std::string& message)
{
    try {
        Writer::shared().post(Line { AppPaths::home(), message });
    } catch (...) {
        // Logging never fails its caller.
    }
}

std::filesystem::path url()
{
    return AppPaths::ensureAppSupport() / kFileName;
}

void flush()
{
    try {
        Writer::shared().flush();
    } catch (...) {
    }
}

}
