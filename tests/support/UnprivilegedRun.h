// Runs a piece of a test as a user whom file permissions bind: root reads a file of mode 000, an
// ordinary user does not. The piece runs in a forked child that first enters `folder` (while it
// still may: the private TMPDIR above it is closed to others, relative paths from there are not)
// and, when the test runs as root, becomes the user and group "nobody" (so the folder must let
// others in). The child's answer comes back through a pipe; nothing the child changes reaches the
// test's own process.
#pragma once

#include <cerrno>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace UnprivilegedRun {

// The piece's text; none when the child could not get there (no fork, no folder, no user).
inline std::optional<std::string> text(
    const std::filesystem::path& folder, const std::function<std::string()>& piece)
{
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (::chdir(folder.c_str()) != 0)
            ::_exit(1);
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(1);
        const std::string answer = piece();
        size_t done = 0;
        while (done < answer.size()) {
            const ssize_t n = ::write(pipeEnds[1], answer.data() + done, answer.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ::_exit(1);
            done += size_t(n);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string answer;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        answer.append(buffer, size_t(n));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return answer;
}

}
