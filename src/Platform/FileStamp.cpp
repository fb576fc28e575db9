/*
 * Takes a file's stamp with stat, which follows links. The modification time's seconds and
 * nanoseconds become one count, so 2 s and 5 ns give 2000000005.
 */
#include "Platform/FileStamp.h"

#include <sys/stat.h>

std::optional<FileStamp> FileStamp::of(const std::filesystem::path& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileStamp { static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
        static_cast<int64_t>(info.st_size),
        static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec };
}
