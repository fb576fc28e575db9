/*
 * Routes SIGINT and SIGTERM into the event loop through a socket pair. The handler writes the
 * signal number as one byte to the nonblocking write end. A socket notifier on the read end drains
 * it and calls the quit callback. The previous actions are kept in file-scope statics and put back
 * by the destructor, which is why only one instance may exist at a time.
 */
#include "App/QuitSignals.h"

#include "Audio/Log.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end of the pipe; the handler may touch nothing else.
volatile sig_atomic_t writeEnd = -1;
struct sigaction previousInt { };
struct sigaction previousTerm { };

void onSignal(int signal)
{
    // write may change errno; putting it back keeps the interrupted code's errno as it was.
    const int saved = errno;
    const char byte = char(signal);
    if (writeEnd >= 0) [[maybe_unused]]
        auto written = ::write(writeEnd, &byte, 1);
    errno = saved;
}

}

QuitSignals::QuitSignals(std::function<void()> quit, QObject* parent)
    : QObject(parent)
    , quit_(std::move(quit))
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_) != 0) {
        Log::write("quit signals: no pipe, SIGINT and SIGTERM keep their default action");
        return;
    }
    // A full pipe must never block the handler; one pending byte is enough to quit.
    ::fcntl(fds_[1], F_SETFL, ::fcntl(fds_[1], F_GETFL) | O_NONBLOCK);
    writeEnd = fds_[1];

    notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Up to 16 pending bytes are drained per wakeup, and each wakeup calls quit_ once.
        [[maybe_unused]] auto read = ::read(fds_[0], bytes, sizeof bytes);
        if (quit_)
            quit_();
    });

    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the handler resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previousInt);
    ::sigaction(SIGTERM, &action, &previousTerm);
}

QuitSignals::~QuitSignals()
{
    if (!notifier_)
        return;
    ::sigaction(SIGINT, &previousInt, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    // Cleared before the ends are closed, so a late signal finds no descriptor to write to.
    writeEnd = -1;
    delete notifier_;
    ::close(fds_[0]);
    ::close(fds_[1]);
}
