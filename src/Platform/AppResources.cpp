/*
 * A non-empty TAVRINE_RESOURCES is returned without any check. Otherwise the answer is a
 * "Resources" folder beside the resolved executable, or nothing.
 */
#include "Platform/AppResources.h"

#include <cstdlib>
#include <system_error>

namespace AppResources {

std::optional<std::filesystem::path> folder()
{
    if (const char* env = std::getenv("TAVRINE_RESOURCES"); env && *env)
        return std::filesystem::path(env);
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    auto resources = executable.parent_path() / "Resources";
    // An error while checking counts as no folder.
    if (std::filesystem::is_directory(resources, error))
        return resources;
    return std::nullopt;
}

}
