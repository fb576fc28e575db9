// Replacing a file in one step: the bytes go to a new, exclusively created file in the same folder,
// which is then renamed over the target. Readers see the old file or the new one, never a part, and
// a link planted at the target's name is replaced, not written through.
#pragma once

#include <filesystem>
#include <string_view>

namespace AtomicFile {

// False when anything failed; the target is then untouched and no temporary file is left behind.
// A new file gets the permissions the umask allows (usually 0644).
bool write(const std::filesystem::path& path, std::string_view bytes);

}
