#include "Platform/FileOwnership.h"

#include <sys/stat.h>
#include <unistd.h>

std::optional<FileOwnership> FileOwnership::of(const std::filesystem::path& path, Whose whose)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    if (whose == Whose::ownOnly && info.st_uid != ::geteuid())
        return std::nullopt;
    return FileOwnership { mode_t(info.st_mode & 07777), info.st_uid, info.st_gid };
}

void FileOwnership::applyTo(int fd) const
{
    // Only the administrator may give a file to another user; anyone may give it to one of their
    // own groups.
    if (::fchown(fd, owner, group) != 0)
        (void)::fchown(fd, uid_t(-1), group);
    (void)::fchmod(fd, mode);
}
