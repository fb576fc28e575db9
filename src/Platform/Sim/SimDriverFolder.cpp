/*
 * Keeps one small file per driver under root/installed or root/pending, and lists, adds and
 * removes them by plain file name. Every filesystem failure goes through tell rather than an
 * exception. Entries are written through AtomicFile, and a temporary file a killed write leaves
 * beside an entry is removed by removeUnfinishedWrites. The root is taken from the constructor;
 * locationFromEnvironment offers one.
 */
#include "Platform/Sim/SimDriverFolder.h"

#include "Platform/AtomicFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char* kindFolder(SimDriverFolder::Kind kind)
{
    return kind == SimDriverFolder::Kind::installed ? "installed" : "pending";
}

// What an entry says to someone who opens it; the program never reads it.
std::string note(SimDriverFolder::Kind kind)
{
    return kind == SimDriverFolder::Kind::installed
        ? "Installed in Tavrine's simulated machine. Delete this file to take the driver out again.\n"
        : "Waits for the simulated machine's restart (the next start of Tavrine). Delete this file "
          "to call the installation off.\n";
}

// Only a plain file name may become an entry: nothing outside the folder is ever written.
bool plainName(const std::string& name)
{
    // So "x.driver" passes while "..", "a/b" or an empty name is refused.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

}

SimDriverFolder::SimDriverFolder(fs::path root, Report report)
    : root_(std::move(root))
    , report_(std::move(report))
{
}

std::optional<fs::path> SimDriverFolder::locationFromEnvironment()
{
    const fs::path within = fs::path("tavrine") / "simulated-machine";
    // A relative XDG_STATE_HOME is invalid and ignored, as the XDG base directory rules say.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state && fs::path(state).is_absolute())
        return fs::path(state) / within;
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "state" / within;
    return std::nullopt;
}

fs::path SimDriverFolder::folder(Kind kind) const
{
    return root_ / kindFolder(kind);
}

std::vector<std::string> SimDriverFolder::entries(Kind kind) const
{
    std::vector<std::string> names;
    const fs::path where = folder(kind);
    std::error_code error;
    fs::directory_iterator it(where, error);
    if (error) {
        // A missing folder is the normal empty case and stays silent; any other error is reported
        // and yields no names.
        if (error != std::errc::no_such_file_or_directory)
            tell("cannot read " + where.string() + ": " + error.message());
        return names;
    }
    // The non-throwing increment is used; an error it sets is reported after the loop.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code ignored;
        // exists follows links, so a link whose target is gone gives false and is left out; an
        // error from exists also counts as absent.
        if (!name.starts_with('.') && fs::exists(it->path(), ignored))
            names.push_back(name);
    }
    if (error)
        tell("cannot read all of " + where.string() + ": " + error.message());
    // Sorted so the result does not depend on directory order.
    std::ranges::sort(names);
    return names;
}

bool SimDriverFolder::add(Kind kind, const std::string& driver) const
{
    // A refused name is not reported, only answered with false.
    if (!plainName(driver))
        return false;
    const fs::path where = folder(kind);
    const fs::path entry = where / driver;
    std::error_code error;
    // An existing entry is success and is not rewritten, so adding twice is harmless; an error
    // from this check is cleared by create_directories, which sets the same error code.
    if (fs::exists(entry, error))
        return true;
    fs::create_directories(where, error);
    int written = 0;
    // A failure of create_directories is reported with its own message; otherwise the value
    // AtomicFile left in written goes to strerror.
    if (error || !AtomicFile::write(entry, note(kind), &written)) {
        tell(driver + " not kept in " + where.string() + ": "
            + (error ? error.message() : std::string(std::strerror(written))));
        return false;
    }
    return true;
}

bool SimDriverFolder::remove(Kind kind, const std::string& driver) const
{
    // A name that could never be an entry has no entry, so it counts as removed.
    if (!plainName(driver))
        return true;
    const fs::path entry = folder(kind) / driver;
    std::error_code error;
    fs::remove(entry, error);
    // Only failures other than the entry's absence are reported and answered with false.
    if (error && error != std::errc::no_such_file_or_directory) {
        tell("cannot remove " + entry.string() + ": " + error.message());
        return false;
    }
    return true;
}

void SimDriverFolder::removeUnfinishedWrites() const
{
    // Every entry is written through a temporary file beside it.
    for (const Kind kind : { Kind::installed, Kind::pending })
        AtomicFile::removeLeftoversOfNamesStarting(folder(kind), "");
}

void SimDriverFolder::tell(const std::string& line) const
{
    const std::string text = "simulated machine: " + line;
    // Without a report the line goes to standard error behind a "tavrine:" prefix.
    if (report_)
        report_(text);
    else
        std::fprintf(stderr, "tavrine: %s\n", text.c_str());
}
