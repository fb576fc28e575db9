#include "Platform/DetachedLaunch.h"

#include "Platform/ErrorText.h"

#include <cerrno>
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

// What the children report through the pipe. The middle child and the program write one record
// each, in no fixed order; a record is far below the size a pipe writes in one piece.
struct Report {
    enum Kind : int { programID, execError } kind;
    int value;
};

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

    // The grandchild's pid and, when exec fails, its errno; the pipe closes on a successful exec.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return { 0, ErrorText::cause(errno) };

    const pid_t middle = ::fork();
    if (middle < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return { 0, ErrorText::cause(error) };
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
            const Report started { Report::programID, program };
            writeFully(report[1], &started, sizeof started);
            ::_exit(0);
        }
        ::execv(executable.c_str(), args.data());
        const Report failed { Report::execError, errno };
        writeFully(report[1], &failed, sizeof failed);
        ::_exit(127);
    }

    ::close(report[1]);
    pid_t program = 0;
    int error = 0;
    bool gotPID = false, failed = false;
    Report r;
    while (readFully(report[0], &r, sizeof r) == sizeof r) {
        if (r.kind == Report::programID) {
            gotPID = true;
            program = r.value;
        } else {
            failed = true;
            error = r.value;
        }
    }
    ::close(report[0]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) { }
    if (!gotPID)
        return { 0, "没能开始新的会话" };
    if (failed)
        return { 0, ErrorText::cause(error) };
    return { program, "" };
}
