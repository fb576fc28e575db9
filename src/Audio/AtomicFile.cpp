/*
 * Writes a file by creating a uniquely named hidden temporary file beside it, writing, syncing and
 * closing it, then renaming it over the target. The same temporary files are recognised and swept
 * by their name pattern. temporaryPath makes the names that isTemporaryOf matches, so the two must
 * change together.
 */
#include "Audio/AtomicFile.h"

#include "Platform/FileDescriptor.h"
#include "Platform/Uuid.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace AtomicFile {

bool write(const std::filesystem::path& path, std::string_view bytes)
{
    // A fresh name per attempt; O_EXCL never reuses another writer's file, and 0666 lets the umask
    // decide the permissions as for any new file.
    std::filesystem::path temporary;
    int fd = -1;
    // At most eight names are tried; only a name clash (EEXIST) retries, and any other open error
    // gives up at once.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = temporaryPath(path);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = FileDescriptor::writeAll(fd, bytes) && ::fsync(fd) == 0;
    // The descriptor is closed even after a failed write; a failing close also fails the whole
    // write.
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    // Removing the temporary file on any failure leaves the target as it was.
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

std::filesystem::path temporaryPath(const std::filesystem::path& path)
{
    return path.parent_path() / ("." + path.filename().string() + "." + Uuid::random().string() + ".tmp");
}

bool isTemporaryOf(const std::filesystem::path& name, const std::filesystem::path& path)
{
    const std::string text = name.filename().string();
    const std::string prefix = "." + path.filename().string() + ".";
    const std::string suffix = ".tmp";
    // Something must lie between prefix and suffix. For settings.json, ".settings.json.<uuid>.tmp"
    // passes on to the UUID check, while ".settings.json..tmp" fails here.
    if (text.size() <= prefix.size() + suffix.size() || !text.starts_with(prefix) || !text.ends_with(suffix))
        return false;
    const std::string_view middle
        = std::string_view(text).substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    return Uuid::parse(middle).has_value();
}

size_t removeLeftovers(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> leftovers;
    // An error opening or reading the folder ends the loop quietly, and nothing is removed.
    for (const auto& entry : fs::directory_iterator(path.parent_path(), ec))
        if (isTemporaryOf(entry.path().filename(), path) && !entry.is_directory(ec))
            leftovers.push_back(entry.path());
    // Paths are collected first and removed afterwards, so deleting does not disturb the directory
    // walk.
    size_t removed = 0;
    for (const auto& file : leftovers)
        removed += fs::remove(file, ec) ? 1 : 0;
    return removed;
}

}
