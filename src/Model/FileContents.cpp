#include "Model/FileContents.h"

#include "Platform/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileContents FileContents::read(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return { errno == ENOENT ? Status::missing : Status::unreadable, {} };
    FileContents result { Status::ok, {} };
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result = { Status::unreadable, {} };
            break;
        }
        if (n == 0)
            break;
        result.bytes.append(buffer, size_t(n));
    }
    ::close(fd);
    return result;
}

bool FileContents::write(const std::filesystem::path& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = FileDescriptor::writeAll(fd, bytes);
    return ::close(fd) == 0 && written;
}
