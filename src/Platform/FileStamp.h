// What tells one state of a file from another without reading it: which file it is, its size and
// when it was last modified. A writer still at work changes it between two looks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNanoseconds = 0;

    // Of the file `path` names, through links; none when there is none to take it of.
    static std::optional<FileStamp> of(const std::filesystem::path& path);

    bool operator==(const FileStamp&) const = default;
};
