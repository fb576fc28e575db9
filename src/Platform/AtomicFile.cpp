#include "Platform/AtomicFile.h"

#include "Platform/FileDescriptor.h"
#include "Platform/Uuid.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace AtomicFile {

namespace {

    // How much of the target's name a temporary name keeps, in bytes.
    constexpr size_t keptNameBytes = 24;

    bool fail(int* error, int code)
    {
        if (error)
            *error = code ? code : EIO;
        return false;
    }

    // The start of `name` a temporary name keeps, cut where a UTF-8 character begins.
    std::string keptStart(const std::string& name)
    {
        if (name.size() <= keptNameBytes)
            return name;
        size_t end = keptNameBytes;
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
            --end;
        return name.substr(0, end);
    }

    // The <start> of a name of the form ".<start>.<UUID>.tmp"; none for any other name.
    std::optional<std::string_view> temporaryStart(std::string_view text)
    {
        const std::string_view suffix = ".tmp";
        if (!text.starts_with('.') || !text.ends_with(suffix))
            return std::nullopt;
        const std::string_view body = text.substr(1, text.size() - 1 - suffix.size());
        // A UUID holds no dot, so it begins after the last one.
        const size_t dot = body.rfind('.');
        if (dot == std::string_view::npos || dot == 0 || !Uuid::parse(body.substr(dot + 1)))
            return std::nullopt;
        return body.substr(0, dot);
    }

    // Removes the files in the folder whose names `leftover` picks (never a folder); a link goes as
    // a link, whatever it leads to.
    size_t removeFilesNamed(
        const std::filesystem::path& folder, const std::function<bool(const std::string&)>& leftover)
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        std::vector<fs::path> leftovers;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (leftover(entry.path().filename().string())
                && entry.symlink_status(ec).type() != fs::file_type::directory)
                leftovers.push_back(entry.path());
        size_t removed = 0;
        for (const auto& file : leftovers)
            removed += fs::remove(file, ec) ? 1 : 0;
        return removed;
    }

    size_t removeTemporariesOf(const std::filesystem::path& path)
    {
        return removeFilesNamed(
            path.parent_path(), [&path](const std::string& name) { return isTemporaryOf(name, path); });
    }

    // Closes the descriptor when it goes.
    struct OpenFolder {
        int fd;
        ~OpenFolder()
        {
            if (fd >= 0)
                ::close(fd);
        }
    };

    // Renames the finished temporary onto the name, or, for a new file only, puts it there only
    // where no entry is: a name another program took meanwhile is then left as it is (EEXIST).
    int putInPlace(int folder, const char* temporary, const char* name, bool replacing)
    {
        if (replacing)
            return ::renameat(folder, temporary, folder, name) == 0 ? 0 : errno;
        if (::renameat2(folder, temporary, folder, name, RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        // A file system without that rename: a hard link, too, is made only where no entry is.
        if (::linkat(folder, temporary, folder, name, 0) != 0)
            return errno;
        ::unlinkat(folder, temporary, 0);
        return 0;
    }

    bool replace(const std::filesystem::path& target, std::string_view bytes,
        const std::optional<FileOwnership>& ownership, int* error, bool replacing = true)
    {
        // Both names are taken relative to the open folder, so neither can be too long where the
        // target's own path is not.
        const std::filesystem::path folderPath = target.has_parent_path() ? target.parent_path() : ".";
        const OpenFolder folder { ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC) };
        if (folder.fd < 0)
            return fail(error, errno);
        const std::string name = target.filename().string();

        // A fresh name per attempt; O_EXCL never reuses another writer's file. A new file lets the
        // umask decide its permissions as for any new file; a replacement is private until it has
        // the permissions of the file it replaces, before any byte is in it.
        const mode_t creation = ownership ? 0600 : 0666;
        std::string temporary;
        int fd = -1;
        for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
            temporary = temporaryPath(name).string();
            fd = ::openat(folder.fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, creation);
            if (fd < 0 && errno != EEXIST)
                return fail(error, errno);
        }
        if (fd < 0)
            return fail(error, EEXIST);
        if (ownership)
            ownership->applyTo(fd);
        // The first failing step's errno (EIO when it set none).
        int code = 0;
        const auto step = [&code](bool ok) {
            if (!ok && !code)
                code = errno ? errno : EIO;
        };
        errno = 0;
        step(FileDescriptor::writeAll(fd, bytes) && ::fsync(fd) == 0);
        step(::close(fd) == 0);
        if (!code)
            code = putInPlace(folder.fd, temporary.c_str(), name.c_str(), replacing);
        if (!code)
            return true;
        ::unlinkat(folder.fd, temporary.c_str(), 0);
        return fail(error, code);
    }

    // The name a chain of links ends in when that name is not there (yet): a write makes the file
    // there when its folder exists. An errno when the folder does not, or the chain goes on too long.
    Target missingEnd(const std::filesystem::path& link)
    {
        // As many links in a row as the kernel follows.
        constexpr int maxLinks = 40;
        std::filesystem::path at = link;
        for (int followed = 0; followed <= maxLinks; ++followed) {
            struct stat info { };
            if (::lstat(at.c_str(), &info) != 0) {
                if (errno != ENOENT)
                    return { link, errno };
                const auto name = at.filename();
                if (name.empty() || name == "." || name == "..")
                    return { link, ENOENT };
                const std::filesystem::path folderPath = at.has_parent_path() ? at.parent_path() : ".";
                char folder[PATH_MAX];
                if (!::realpath(folderPath.c_str(), folder))
                    return { link, errno };
                if (::stat(folder, &info) != 0)
                    return { link, errno };
                if (!S_ISDIR(info.st_mode))
                    return { link, ENOTDIR };
                return { std::filesystem::path(folder) / name, 0 };
            }
            if (!S_ISLNK(info.st_mode))
                return { link, ENOENT }; // it came while the chain was followed
            std::error_code ec;
            const auto next = std::filesystem::read_symlink(at, ec);
            if (ec)
                return { link, ec.value() };
            // A relative link is relative to the folder it is in (taken as the kernel takes it).
            at = next.is_absolute() || !at.has_parent_path() ? next : at.parent_path() / next;
        }
        return { link, ELOOP };
    }

}

Target resolve(const std::filesystem::path& path)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return { path, 0 };
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return errno == ENOENT ? missingEnd(path) : Target { path, errno };
    if (::stat(resolved, &info) != 0)
        return { path, errno };
    if (!S_ISREG(info.st_mode))
        return { path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL };
    return { resolved, 0 };
}

bool write(const std::filesystem::path& path, std::string_view bytes, int* error, Link link)
{
    if (link == Link::replace)
        return replace(path, bytes, FileOwnership::of(path, FileOwnership::Whose::ownOnly), error);
    const Target target = resolve(path);
    if (target.error)
        return fail(error, target.error);
    return replace(target.path, bytes, FileOwnership::of(target.path, FileOwnership::Whose::anyone), error);
}

bool writeAs(const std::filesystem::path& path, std::string_view bytes,
    const std::optional<FileOwnership>& ownership, int* error)
{
    return replace(path, bytes, ownership, error);
}

bool create(const std::filesystem::path& path, std::string_view bytes,
    const std::optional<FileOwnership>& ownership, int* error)
{
    return replace(path, bytes, ownership, error, false);
}

std::filesystem::path temporaryPath(const std::filesystem::path& path)
{
    return path.parent_path()
        / ("." + keptStart(path.filename().string()) + "." + Uuid::random().string() + ".tmp");
}

bool isTemporaryOf(const std::filesystem::path& name, const std::filesystem::path& path)
{
    const std::string text = name.filename().string();
    const std::string whole = path.filename().string();
    const auto start = temporaryStart(text);
    return start && (*start == keptStart(whole) || *start == whole);
}

size_t removeLeftoversOfNamesStarting(const std::filesystem::path& folder, std::string_view prefix)
{
    return removeFilesNamed(folder, [prefix](const std::string& name) {
        const auto start = temporaryStart(name);
        return start && start->starts_with(prefix);
    });
}

size_t removeLeftovers(const std::filesystem::path& path)
{
    size_t removed = removeTemporariesOf(path);
    const Target target = resolve(path);
    if (!target.error && target.path != path)
        removed += removeTemporariesOf(target.path);
    return removed;
}

}
