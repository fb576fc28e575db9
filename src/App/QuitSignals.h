// SIGINT and SIGTERM end the program the way its quit command does: the signal handler only writes
// a byte into a pipe, and the event loop reads it and quits, so the store shuts down and stops its
// engines on the main thread like on any other quit.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

class QuitSignals : public QObject {
    Q_OBJECT
public:
    // `quit` runs on the event loop for every SIGINT or SIGTERM. One instance at a time.
    explicit QuitSignals(std::function<void()> quit, QObject* parent = nullptr);
    // Puts the previous handlers back.
    ~QuitSignals() override;

    // Whether the handlers are in place.
    bool installed() const { return notifier_ != nullptr; }

private:
    std::function<void()> quit_;
    QSocketNotifier* notifier_ = nullptr;
    int fds_[2] = { -1, -1 };
};
