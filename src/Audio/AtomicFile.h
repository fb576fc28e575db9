// Replaces a file in one step: the bytes go to a new, exclusively created file next to it, which
// is then renamed over the target. Readers see the old or the new file, never a partial one,
// and a link planted at the target's name is replaced, not written through.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

bool writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);
