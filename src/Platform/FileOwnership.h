// The permission bits, owner and group of a file, handed on to the file that takes its place:
// people keep some files private on purpose, and replacing one must not undo that.
#pragma once

#include <filesystem>
#include <optional>
#include <sys/types.h>

struct FileOwnership {
    mode_t mode = 0; // permission bits, set-id and sticky bits included
    uid_t owner = 0;
    gid_t group = 0;

    enum class Whose {
        anyone,
        // Only a file this process's user owns: in a shared folder such as /tmp, a file someone else
        // planted must not lend its owner or permissions to ours.
        ownOnly,
    };
    // Those of the regular file at `path`, a final link not followed; none when there is none.
    static std::optional<FileOwnership> of(const std::filesystem::path& path, Whose whose);

    // Gives the open file this owner and group as far as the process may, then the permission
    // bits (in this order, as a change of owner can clear the set-id bits). Failures are not
    // errors: not every user may give a file away, and not every file system keeps permissions.
    void applyTo(int fd) const;
};
