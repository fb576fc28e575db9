#include "Platform/DetachedLaunch.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads exactly `size` bytes unless the pipe ends first; how many arrived.
size_t readFully(int fd, void* into, size_t size)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, static_cast<char*>(into) + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    return got;
}

void writeFully(int fd, const void* from, size_t size)
{
    const char* bytes = static_cast<const char*>(from);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes += n;
        size -= size_t(n);
    }
}

}

LaunchResult launchDetached(const std::string& executable, const std::vector<std::string>& argv)
{
    // Everything the children need is prepared before fork: between fork and exec only
    // async-signal-safe calls are allowed.
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    if (args.empty())
        args.push_back(const_cast<char*>(executable.c_str()));
    args.push_back(nullptr);

    // The grandchild's pid, then its errno when exec fails; the pipe closes on a successful exec.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return { 0, std::strerror(errno) };

    const pid_t middle = ::fork();
    if (middle < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return { 0, std::strerror(error) };
    }
    if (middle == 0) {
        // The middle child only makes the new session and leaves, so the program is adopted by
        // init and never becomes our zombie.
        ::close(report[0]);
        ::setsid();
        const pid_t program = ::fork();
        if (program < 0)
            ::_exit(1);
        if (program > 0) {
            writeFully(report[1], &program, sizeof program);
            ::_exit(0);
        }
        ::execv(executable.c_str(), args.data());
        const int error = errno;
        writeFully(report[1], &error, sizeof error);
        ::_exit(127);
    }

    ::close(report[1]);
    pid_t program = 0;
    int error = 0;
    const bool gotPID = readFully(report[0], &program, sizeof program) == sizeof program;
    const bool failed = readFully(report[0], &error, sizeof error) == sizeof error;
    ::close(report[0]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) { }
    if (!gotPID)
        return { 0, "could not start a new session" };
    if (failed)
        return { 0, std::strerror(error) };
    return { program, "" };
}
