/*
 * Resolves the home folder from HOME or the password database and builds the per-user support
 * folder under it.
 */
#include "Audio/AppPaths.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace AppPaths {

std::filesystem::path home()
{
    if (const char* env = std::getenv("HOME"); env && *env)
        return env;
    // A fixed 16384-byte buffer: an entry that needs more makes the lookup fail, and the result is
    // then "/".
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/";
}

std::filesystem::path appSupport(const std::filesystem::path& home)
{
    return home / "Library" / "Application Support" / "Tavrine";
}

std::filesystem::path appSupport()
{
    return appSupport(home());
}

std::filesystem::path ensureAppSupport()
{
    auto folder = appSupport();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

}
