// Whole-file reading that only reads what is really a file: a folder, a device (/dev/zero) or a
// pipe is refused before any byte is read, so that a path from outside can neither block nor
// fill the memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

struct RegularFile {
    enum class Status { ok, missing, notRegular, tooLarge, unreadable };

    Status status = Status::missing;
    std::string bytes; // the whole file when ok, else empty
    uint64_t maxBytes = std::numeric_limits<uint64_t>::max(); // the limit it was read with
    // Why it was not read, as an errno: the system's for missing and unreadable, EISDIR or EINVAL
    // for what is not a regular file, EFBIG for too large; 0 when it was read.
    int error = 0;

    // Everything or nothing; a file that grows past maxBytes while it is read is too large.
    static RegularFile read(
        const std::filesystem::path& path, uint64_t maxBytes = std::numeric_limits<uint64_t>::max());

    bool ok() const { return status == Status::ok; }
    // Why it was not read ("no such file", "not a regular file", ...); "" when it was.
    std::string problem() const;
};
