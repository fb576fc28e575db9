// Small helpers over POSIX file descriptors for whole-buffer I/O.
#pragma once

#include <cerrno>
#include <string_view>
#include <unistd.h>

namespace FileDescriptor {

// Writes every byte, retrying short writes and interrupts.
inline bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

}
