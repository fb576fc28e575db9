// A state file whose bytes the program is about to lose (found at start in no stored format, or
// holding what another program wrote) is kept: before anything replaces it, a copy is placed
// beside it ("config.json" gives "config.json.unreadable-<UTC time>").
#pragma once

#include <filesystem>
#include <optional>

namespace UnreadableFile {

// Between the file's name and the time in a copy's name.
inline constexpr const char* copyInfix = ".unreadable-";

// The copy kept, or why none could be (an errno; 0 when the keeper does not tell).
struct Kept {
    std::optional<std::filesystem::path> copy;
    int error = 0;

    Kept(std::optional<std::filesystem::path> copy = std::nullopt, int error = 0)
        : copy(std::move(copy))
        , error(error)
    {
    }
};

// The copy (a new one, or an earlier copy with the same bytes).
Kept keepCopy(const std::filesystem::path& file);

}
