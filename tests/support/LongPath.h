// A folder path below `base` of exactly `length` bytes, close to the most a path may have, for
// names that must still fit at its end. The folders are not made.
#pragma once

#include <filesystem>
#include <string>

inline std::filesystem::path longPath(const std::filesystem::path& base, size_t length)
{
    std::filesystem::path path = base;
    while (path.string().size() + 201 < length)
        path /= std::string(100, 'd');
    return path / std::string(length - path.string().size() - 1, 'e');
}
