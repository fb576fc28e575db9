// Where the program keeps its own files under the user's home folder.
#pragma once

#include <filesystem>

namespace AppPaths {

// The current user's home folder: $HOME, else the password database entry. Read on every call so
// that a process (or a test) that points HOME elsewhere is followed.
std::filesystem::path home();

// "Library/Application Support/Tavrine" under the given (or the current) home folder; not created.
std::filesystem::path appSupport(const std::filesystem::path& home);
std::filesystem::path appSupport();

// appSupport(), created with any missing intermediate folders. A failure to create it is ignored:
// later reads find nothing and later writes fail.
std::filesystem::path ensureAppSupport();

}
