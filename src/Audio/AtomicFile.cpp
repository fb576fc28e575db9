#include "Audio/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>

bool writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes)
{
    if (path.filename().empty())
        return false;
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    // mkstemp creates the file with O_EXCL, so it never opens something planted under that name.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = true;
    const uint8_t* at = bytes.data();
    size_t left = bytes.size();
    while (ok && left > 0) {
        const ssize_t done = ::write(fd, at, left);
        if (done < 0 && errno == EINTR)
            continue;
        ok = done > 0;
        if (ok) {
            at += done;
            left -= size_t(done);
        }
    }
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}
