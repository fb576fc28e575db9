/*
 * Adapts RegularFile's whole-file read to FileContents, and writes files through a raw descriptor.
 */
#include "Model/FileContents.h"

#include "Platform/FileDescriptor.h"
#include "Platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileContents FileContents::read(const std::filesystem::path& path)
{
    auto file = RegularFile::read(path);
    switch (file.status) {
    case RegularFile::Status::ok:
        return { Status::ok, std::move(file.bytes) };
    case RegularFile::Status::missing:
        return { Status::missing, {}, file.error };
    // Every other RegularFile status, such as a folder or a read that failed half-way, becomes
    // unreadable and keeps the errno.
    default:
        return { Status::unreadable, {}, file.error };
    }
}

bool FileContents::write(const std::filesystem::path& path, std::string_view bytes)
{
    // A new file gets 0666 less the process umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = FileDescriptor::writeAll(fd, bytes);
    // The descriptor is always closed; a close that fails also makes the write count as failed.
    return ::close(fd) == 0 && written;
}
