// A state file that exists but cannot be read is kept: before anything replaces it, a copy is
// placed beside it ("config.json" gives "config.json.unreadable-<UTC time>").
#pragma once

#include <filesystem>
#include <optional>

namespace UnreadableFile {

// The copy (a new one, or an earlier copy with the same bytes); nothing when no copy could be made.
std::optional<std::filesystem::path> keepCopy(const std::filesystem::path& file);

}
