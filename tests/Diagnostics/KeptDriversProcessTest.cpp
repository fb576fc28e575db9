// The built program starts on a machine that holds the drivers kept in the user's state folder,
// completes the installations that waited for its start, and starts whatever that folder holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Audio/Log.h"
#include "DiagnosticsRun.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Creates the parent folders first, so an entry can be written at any depth. Empty bytes give an
// empty file.
void writeEntry(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names `--devices` lists.
std::vector<std::string> deviceNames(const std::string& out)
{
    std::vector<std::string> names;
    for (const auto& line : lines(out)) {
        const size_t end = line.rfind('\t');
        const size_t start = line.rfind('\t', end - 1);
        if (end != std::string::npos && start != std::string::npos)
            names.push_back(line.substr(start + 1, end - start - 1));
    }
    return names;
}

// One layout of the state folder: the profile the child starts on, the entries written first, the
// device names --devices must print in order, and the entries that must exist afterwards.
struct KeptFolderCase {
    const char* name;
    const char* machine;
    std::vector<std::pair<std::string, std::string>> entries; // path in the folder ("": the folder), bytes
    std::vector<std::string> devices;
    std::vector<std::string> afterwards; // entries there after the start
    std::string logged; // a line of the log holds this; empty: nothing about the folder
};

// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const KeptFolderCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::vector<std::string> defaultNames
    = { "BlackHole 2ch", "Built-in Microphone", "Built-in Speakers", "USB Audio Interface" };
const std::vector<std::string> noLoopbackNames
    = { "Built-in Microphone", "Built-in Speakers", "USB Audio Interface" };

}

// Each parameter is one folder case, and the generated test name ends with the case's name.
class KeptDriversProcessTest : public ::testing::TestWithParam<KeptFolderCase> { };

TEST_P(KeptDriversProcessTest, ProgramStartsOnWhatTheFolderHolds)
{
    const auto& c = GetParam();
    TempFolder state("state");
    // Entries go under the simulated-machine folder of a temporary state folder, which is passed
    // to the child as its state location.
    const auto root = state.path() / "tavrine/simulated-machine";
    for (const auto& [path, bytes] : c.entries)
        writeEntry(path.empty() ? root : root / path, bytes);

    const auto run = runTavrine({ "--devices" }, c.machine, state.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(deviceNames(run.out), c.devices) << run.out;
    for (const auto& entry : c.afterwards)
        EXPECT_TRUE(fs::exists(root / entry)) << entry;
    // Every case ends with no pending 16-channel driver, whether it was moved to installed or
    // never existed.
    EXPECT_FALSE(fs::exists(root / "pending/BlackHole16ch.driver"));

    // Log::url() is the program log. An empty logged field means that log must not mention the
    // simulated machine.
    const std::string log = readFile(Log::url());
    if (c.logged.empty())
        EXPECT_EQ(log.find("simulated machine:"), std::string::npos) << log;
    else
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
}

// Installed drivers add their device to the profile's own devices. A pending one moves to
// installed and its device appears too. Unknown driver names and other files add no device, and
// the unknown .driver files stay where they were. A plain file where the folder belongs is logged
// as unreadable, and the profile's own devices are listed.
INSTANTIATE_TEST_SUITE_P(Folders, KeptDriversProcessTest,
    ::testing::Values(
        KeptFolderCase { "Installed16ch", "default", { { "installed/BlackHole16ch.driver", "" } },
            { "BlackHole 2ch", "BlackHole 16ch", "Built-in Microphone", "Built-in Speakers",
                "USB Audio Interface" },
            { "installed/BlackHole16ch.driver" }, "" },
        KeptFolderCase { "Installed2ch", "no-loopback", { { "installed/BlackHole2ch.driver", "" } },
            { "BlackHole 2ch", "Built-in Microphone", "Built-in Speakers", "USB Audio Interface" },
            { "installed/BlackHole2ch.driver" }, "" },
        // The Terminal installation of the last run: this start is the restart it waited for.
        KeptFolderCase { "Pending16ch", "no-loopback", { { "pending/BlackHole16ch.driver", "" } },
            { "BlackHole 16ch", "Built-in Microphone", "Built-in Speakers", "USB Audio Interface" },
            { "installed/BlackHole16ch.driver" }, "" },
        KeptFolderCase { "UnknownNamesAndGarbage", "no-loopback",
            { { "installed/BlackHole64ch.driver", "\x01\x02" }, { "installed/readme", "" },
                { "pending/Other.driver", "\xff" } },
            noLoopbackNames, { "installed/BlackHole64ch.driver", "pending/Other.driver" }, "" },
        KeptFolderCase { "AFileWhereTheFolderBelongs", "default", { { "", "not a folder" } }, defaultNames,
            {}, "simulated machine: cannot read " }),
    [](const auto& info) { return std::string(info.param.name); });
