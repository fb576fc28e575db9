#include "Model/UnreadableFile.h"

#include "Model/FileContents.h"
#include "Platform/AtomicFile.h"

#include <cerrno>
#include <ctime>

namespace UnreadableFile {

namespace fs = std::filesystem;

namespace {

    // Names that may be taken between the look and the copy before the copy gives up: only a
    // program racing it name after name takes more than one.
    constexpr int maxNamesTakenMeanwhile = 100;

    std::string stamp()
    {
        const std::time_t now = std::time(nullptr);
        std::tm utc {};
        gmtime_r(&now, &utc);
        char text[32];
        std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
        return text;
    }

    // Whether the entry is a copy of those bytes: a file of its own (a link may lead to the file
    // itself, or away), read whole. A folder or a file that cannot be read holds no bytes.
    bool holds(const fs::directory_entry& entry, const std::string& bytes)
    {
        std::error_code ec;
        if (!entry.is_symlink(ec) && !ec && entry.is_regular_file(ec)) {
            const auto kept = FileContents::read(entry.path());
            return kept.status == FileContents::Status::ok && kept.bytes == bytes;
        }
        return false;
    }

}

Kept keepCopy(const fs::path& file)
{
    const auto original = FileContents::read(file);
    if (original.status != FileContents::Status::ok)
        return { std::nullopt, original.error };
    const std::string prefix = file.filename().string() + copyInfix;
    std::error_code ec;
    // Bytes kept before (a file that stays unreadable across runs, say) are kept once.
    for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
        const auto name = entry.path().filename().string();
        if (name.starts_with(prefix) && holds(entry, original.bytes))
            return { entry.path() };
    }
    const fs::path base = file.parent_path() / (prefix + stamp());
    // The copy is as private as the file.
    const auto ownership = FileOwnership::of(AtomicFile::resolve(file).path, FileOwnership::Whose::anyone);
    // Any entry takes a name, a link too (also one that leads nowhere), and so does one another
    // program makes while the copy is written: none is written over.
    int taken = 0;
    for (int n = 1; taken < maxNamesTakenMeanwhile; ++n) {
        const fs::path copy = n == 1 ? base : fs::path(base.string() + "-" + std::to_string(n));
        if (fs::exists(fs::symlink_status(copy, ec)))
            continue;
        int error = 0;
        if (AtomicFile::create(copy, original.bytes, ownership, &error))
            return { copy };
        if (error != EEXIST)
            return { std::nullopt, error };
        ++taken;
    }
    return { std::nullopt, EEXIST };
}

}
