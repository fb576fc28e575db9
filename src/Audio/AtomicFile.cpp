#include "Audio/AtomicFile.h"

#include "Platform/FileDescriptor.h"
#include "Platform/Uuid.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace AtomicFile {

bool write(const std::filesystem::path& path, std::string_view bytes)
{
    // A fresh name per attempt; O_EXCL never reuses another writer's file, and 0666 lets the umask
    // decide the permissions as for any new file.
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary
            = path.parent_path() / ("." + path.filename().string() + "." + Uuid::random().string() + ".tmp");
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = FileDescriptor::writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

}
