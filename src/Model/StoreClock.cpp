/*
 * Backs StoreClock::system() with Qt. now() reads the steady clock, and repeat() and after() both
 * build a QTimer that owns the work and starts at once, differing only in single-shot mode.
 * Destroying the returned Timer destroys its QTimer and so stops the work.
 */
#include "Model/StoreClock.h"

#include <QTimer>

namespace {

class QtTimer : public StoreClock::Timer {
public:
    QtTimer(StoreClock::Seconds interval, bool repeating, std::function<void()> work)
    {
        // A precise timer keeps the interval to the millisecond.
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setSingleShot(!repeating);
        // Fractional milliseconds are cut off: 0.0015 s runs every 1 ms.
        timer_.setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(interval));
        QObject::connect(&timer_, &QTimer::timeout, std::move(work));
        timer_.start();
    }

private:
    QTimer timer_;
};

class QtStoreClock : public StoreClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    std::unique_ptr<Timer> repeat(Seconds interval, std::function<void()> work) override
    {
        return std::make_unique<QtTimer>(interval, true, std::move(work));
    }
    std::unique_ptr<Timer> after(Seconds delay, std::function<void()> work) override
    {
        return std::make_unique<QtTimer>(delay, false, std::move(work));
    }
};

}

std::shared_ptr<StoreClock> StoreClock::system()
{
    return std::make_shared<QtStoreClock>();
}
