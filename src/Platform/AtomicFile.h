// Replacing a file in one step: the bytes go to a new, exclusively created file in the same folder,
// which is then renamed over the target. Readers see the old file or the new one, never a part.
#pragma once

#include "Platform/FileOwnership.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace AtomicFile {

// What a write does when the target's name is a symbolic link.
enum class Link {
    // The link is replaced, never written through: for names in shared folders such as /tmp,
    // where anyone may plant a link.
    replace,
    // The link's final target is replaced and the link stays: for the user's own files, which
    // people keep elsewhere and link in. A link to a name not there yet in a folder that is there
    // makes the file there. A link that leads nowhere (its folder missing), or to anything but a
    // regular file, is left alone and the write fails.
    writeThrough,
};

// False when anything failed; the target is then untouched and no temporary file is left behind,
// and `error`, when given, holds the errno of the step that failed.
// A file that is replaced hands its permission bits, owner and group on to the new one (with
// Link::replace only when this process's user owns it); a new file gets the permissions the umask
// allows (usually 0644).
bool write(const std::filesystem::path& path, std::string_view bytes, int* error = nullptr,
    Link link = Link::replace);
// As write with Link::replace, but the new file takes `ownership` (the umask's default when none),
// whatever the file it replaces had: for a caller that removed an earlier file itself.
bool writeAs(const std::filesystem::path& path, std::string_view bytes,
    const std::optional<FileOwnership>& ownership, int* error = nullptr);

// As writeAs, but the file is put in place only where no entry is, also one made while its bytes
// were written, which is left as it is (EEXIST): for names that must never replace anything.
bool create(const std::filesystem::path& path, std::string_view bytes,
    const std::optional<FileOwnership>& ownership, int* error = nullptr);

// The file a write through `path` replaces: the link's final target when `path` is a link (a
// name that is not there yet when the folder it names is), else `path` itself; an errno when the
// link leads nowhere (no folder there) or to something that is not a regular file.
struct Target {
    std::filesystem::path path;
    int error = 0;
};
Target resolve(const std::filesystem::path& path);

// A fresh temporary name for a write of `path`, beside it: ".<start of its name>.<random
// UUID>.tmp", the start being at most 24 bytes of the name (whole characters), so the temporary
// name stays short however long the target's name is.
std::filesystem::path temporaryPath(const std::filesystem::path& path);
// Whether the file name has the form temporaryPath gives for `path` (or the form with the whole
// name that earlier versions gave). Names that begin alike share their temporary names' form.
bool isTemporaryOf(const std::filesystem::path& name, const std::filesystem::path& path);
// Removes the temporary files that writes of `path` left behind when their process died between
// writing and renaming (nothing else: folders and other names stay; a link of that form goes as a
// link, and what it leads to stays); the number removed. When `path` is a link the writes went to
// its target's folder, which is swept as well. Only for a moment when no other process writes
// `path`.
size_t removeLeftovers(const std::filesystem::path& path);
// The same for every file in `folder` whose name begins with `prefix` (at most 24 bytes, which
// every temporary name keeps of its target's name; "" for every file there): for names not known
// in advance, such as the copies kept of a file, named by the time they were made.
size_t removeLeftoversOfNamesStarting(const std::filesystem::path& folder, std::string_view prefix);

}
