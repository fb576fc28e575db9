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

// A fresh temporary name for a write of `path`: ".<name>.<random UUID>.tmp" beside it.
std::filesystem::path temporaryPath(const std::filesystem::path& path);
// Whether the file name has the form temporaryPath gives for `path`.
bool isTemporaryOf(const std::filesystem::path& name, const std::filesystem::path& path);
// Removes the temporary files that writes of `path` left behind when their process died between
// writing and renaming (nothing else: folders and other names stay); the number removed. Only for
// a moment when no other process writes `path`.
size_t removeLeftovers(const std::filesystem::path& path);

}
