/*
 * Starts a child with posix_spawn, with its stdout and stderr both duplicated onto the write end
 * of one pipe. A detached thread then takes the read end, reads until end of file, reaps the child
 * and calls the handler with the exit status and the collected output. The parent closes its own
 * write end right after the spawn, so end of file comes once the child's copies are closed. A
 * failure before the thread starts is returned as text, and the handler is then never called.
 */
#include "Platform/ChildProcess.h"

#include "Platform/ErrorText.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Interrupted reads are retried. Any other error ends the loop the same way end of file does,
// returning what was gathered so far.
std::string readToEnd(int fd)
{
    std::string output;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return output;
        output.append(buffer, size_t(n));
    }
}

// Retries waitpid through interrupts. It gives -1 when waitpid fails otherwise, or when the status
// is neither an exit nor a signal. Example: a child ended by SIGKILL (9) gives 137.
int waitForExit(pid_t pid)
{
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(raw))
        return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw))
        return 128 + WTERMSIG(raw);
    return -1;
}

// The spawn's file actions: stdin from /dev/null, stdout and stderr into the pipe's write end.
class FileActions {
public:
    // The dup2 actions make fds 1 and 2 copies of writeEnd in the child. writeEnd itself is
    // close-on-exec, so after exec only those two copies keep the pipe open.
    explicit FileActions(int writeEnd)
    {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions_, writeEnd, 1);
        posix_spawn_file_actions_adddup2(&actions_, writeEnd, 2);
    }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

}

namespace ChildProcess {

std::optional<std::string> launch(
    const std::string& executable, const std::vector<std::string>& arguments, Termination onTermination)
{
    int fds[2];
    // Close-on-exec: a child started at the same time by another thread must not hold our write
    // end, or our read would wait for that child too.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return ErrorText::cause(errno);
    // argv[0] is the executable path itself, and the null pointer ends the vector as exec
    // requires. The pointers point into executable and arguments, which outlive the spawn call.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    int spawnError = 0;
    {
        // The file actions are needed only during posix_spawn, so this block frees them right
        // after it.
        FileActions actions(fds[1]);
        spawnError = ::posix_spawn(&pid, executable.c_str(), actions.get(), nullptr, argv.data(), environ);
    }
    ::close(fds[1]);
    // posix_spawn reports failure through its return value, not through errno.
    if (spawnError != 0) {
        ::close(fds[0]);
        return ErrorText::cause(spawnError);
    }
    const int readEnd = fds[0];
    try {
        // pid and readEnd are captured by value and the handler is moved in. The thread is
        // detached, so launch returns without waiting for the child.
        std::thread([pid, readEnd, onTermination = std::move(onTermination)] {
            std::string output = readToEnd(readEnd);
            ::close(readEnd);
            // The child is reaped only after the pipe is drained. Waiting first could hang on a
            // child blocked writing to a full pipe.
            const int status = waitForExit(pid);
            onTermination(status, std::move(output));
        }).detach();
    } catch (const std::system_error& e) {
        ::kill(pid, SIGKILL);
        ::close(readEnd);
        // With no thread to read and reap, the child was killed and the read end closed. Waiting
        // here reaps it, so no zombie is left.
        waitForExit(pid);
        return ErrorText::of(e);
    }
    return std::nullopt;
}

}
