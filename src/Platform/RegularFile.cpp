/*
 * Reads a whole file only after opening it without blocking and checking, with fstat on that same
 * descriptor, that it is a regular file within the limit; it then reads 64 KiB chunks to end of
 * file. Each outcome is a Status plus an errno, and problem() turns the status into a short text.
 */
#include "Platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFile RegularFile::read(const std::filesystem::path& path, uint64_t maxBytes)
{
    // Without O_NONBLOCK opening a pipe waits for a writer; a regular file ignores the flag.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A folder on the way that is a file is as good as a missing folder: no file is there.
    if (fd < 0) {
        const int error = errno;
        // ENOTDIR counts as missing too; any other open error, such as EACCES, becomes unreadable,
        // and the errno is kept either way.
        return { error == ENOENT || error == ENOTDIR ? Status::missing : Status::unreadable, {}, maxBytes,
            error };
    }
    RegularFile result { Status::ok, {}, maxBytes };
    struct stat info { };
    if (::fstat(fd, &info) != 0) {
        result.status = Status::unreadable;
        result.error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        result.status = Status::notRegular;
        result.error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    } else if (uint64_t(info.st_size) > maxBytes) {
        // The size is checked before any read: with maxBytes 1000, a 1500-byte file fails with
        // EFBIG at once.
        result.status = Status::tooLarge;
        result.error = EFBIG;
    } else {
        result.bytes.reserve(size_t(info.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result.status = Status::unreadable;
                result.error = errno;
                break;
            }
            if (n == 0)
                break;
            // The chunk is compared against the room left instead of adding, so nothing overflows
            // when maxBytes is the uint64 maximum; with maxBytes 100 and 90 bytes held, a 20-byte
            // chunk fails because the file grew after fstat.
            if (uint64_t(n) > maxBytes - result.bytes.size()) {
                result.status = Status::tooLarge;
                result.error = EFBIG;
                break;
            }
            result.bytes.append(buffer, size_t(n));
        }
    }
    ::close(fd);
    // After any failure, partly read bytes are dropped, so bytes holds either the whole file or
    // nothing.
    if (result.status != Status::ok)
        result.bytes.clear();
    return result;
}

std::string RegularFile::problem() const
{
    switch (status) {
    case Status::ok:
        return "";
    case Status::missing:
        return "no such file";
    case Status::notRegular:
        return "not a regular file";
    case Status::tooLarge:
        return "larger than " + std::to_string(maxBytes) + " bytes";
    case Status::unreadable:
        break;
    }
    return "cannot be read";
}
