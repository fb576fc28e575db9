#include "Model/UnreadableFile.h"

#include "Model/FileContents.h"
#include "Platform/AtomicFile.h"

#include <ctime>

namespace UnreadableFile {

namespace fs = std::filesystem;

namespace {

    std::string stamp()
    {
        const std::time_t now = std::time(nullptr);
        std::tm utc {};
        gmtime_r(&now, &utc);
        char text[32];
        std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
        return text;
    }

}

Kept keepCopy(const fs::path& file)
{
    const auto original = FileContents::read(file);
    if (original.status != FileContents::Status::ok)
        return { std::nullopt, original.error };
    const std::string prefix = file.filename().string() + ".unreadable-";
    std::error_code ec;
    // Bytes kept before (a file that stays unreadable across runs, say) are kept once.
    for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
        const auto name = entry.path().filename().string();
        if (name.starts_with(prefix) && FileContents::read(entry.path()).bytes == original.bytes)
            return { entry.path() };
    }
    const fs::path base = file.parent_path() / (prefix + stamp());
    fs::path copy = base;
    for (int n = 2; fs::exists(copy, ec); ++n)
        copy = base.string() + "-" + std::to_string(n);
    // The copy is as private as the file.
    const auto ownership = FileOwnership::of(AtomicFile::resolve(file).path, FileOwnership::Whose::anyone);
    int error = 0;
    if (!AtomicFile::writeAs(copy, original.bytes, ownership, &error))
        return { std::nullopt, error };
    return { copy };
}

}
