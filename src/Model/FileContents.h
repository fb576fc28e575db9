// Whole-file reading that tells a missing file from one that cannot be read, and plain writing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

struct FileContents {
    enum class Status { ok, missing, unreadable };

    Status status = Status::missing;
    std::string bytes; // the whole file when ok, else empty
    int error = 0; // why it was not read (an errno; EISDIR or EINVAL for what is not a file), else 0

    // Reads everything or nothing: a read that fails half-way gives unreadable and no bytes, and so
    // does anything that is not a regular file (a folder, a device, a pipe).
    static FileContents read(const std::filesystem::path& path);

    // Replaces the file in place (not atomically). False when it could not be written whole.
    static bool write(const std::filesystem::path& path, std::string_view bytes);
};
