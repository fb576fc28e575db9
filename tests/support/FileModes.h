// Permission bits in tests: the process's umask for a while, and what a file has.
#pragma once

#include <filesystem>
#include <sys/stat.h>

// Sets the umask while it lives.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask)
        : previous_(::umask(mask))
    {
    }
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

// The permission, set-id and sticky bits of the file (a link followed); 0 when there is none.
inline mode_t fileMode(const std::filesystem::path& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}
