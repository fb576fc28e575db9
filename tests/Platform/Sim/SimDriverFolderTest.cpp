// The folder in which the simulated machine keeps its drivers: where it is, what a machine given it
// writes there and finds there at its next start, and folders that cannot be read or written.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <future>

#include "Platform/AtomicFile.h"
#include "Platform/MachineRestart.h"
#include "Platform/RegularFile.h"
#include "Platform/Sim/SimDriverFolder.h"
#include "Platform/Sim/SimulatedPrivilegedRunner.h"
#include "Platform/Uuid.h"
#include "SimTestSupport.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/UnprivilegedRun.h"

using namespace simtest;
namespace fs = std::filesystem;
using Kind = SimDriverFolder::Kind;

namespace {

const std::string file2ch = "BlackHole2ch.driver";
const std::string file16ch = "BlackHole16ch.driver";

void writeEntry(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A machine started with the folder, as the program starts one; what the folder reported.
struct StartedMachine {
    std::shared_ptr<SimulatedMachine> machine;
    std::shared_ptr<std::vector<std::string>> reports = std::make_shared<std::vector<std::string>>();

    StartedMachine(const fs::path& root, const std::string& profile)
        : machine(stepped(profile))
    {
        machine->keepDriversIn(std::make_shared<SimDriverFolder>(
            root, [reports = reports](const std::string& line) { reports->push_back(line); }));
    }
    bool has(const std::string& uid) const { return machine->deviceID(uid) != 0; }
    std::string reported() const
    {
        std::string all;
        for (const auto& line : *reports)
            all += line + "\n";
        return all;
    }
};

}

TEST(SimDriverFolder, LocationFollowsTheStateFolderOfTheUser)
{
    struct Case {
        const char* name;
        const char* state; // XDG_STATE_HOME; nullptr: unset
        const char* home;
        std::optional<std::string> location;
    };
    const Case cases[] = {
        { "state folder", "/s/state", "/h", "/s/state/tavrine/simulated-machine" },
        { "no state folder", nullptr, "/h", "/h/.local/state/tavrine/simulated-machine" },
        { "empty state folder", "", "/h", "/h/.local/state/tavrine/simulated-machine" },
        { "relative state folder", "state", "/h", "/h/.local/state/tavrine/simulated-machine" },
        { "no home either", nullptr, nullptr, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv env({ { "XDG_STATE_HOME", c.state }, { "HOME", c.home } });
        const auto location = SimDriverFolder::locationFromEnvironment();
        EXPECT_EQ(location ? std::optional(location->string()) : std::nullopt, c.location);
    }
}

TEST(SimDriverFolder, MachineFromTheEnvironmentKeepsItsDriversThere)
{
    TempFolder state("state");
    ScopedEnv env({ { "XDG_STATE_HOME", state.path().c_str() }, { "TAVRINE_SIM", "no-loopback" } });
    auto first = SimulatedMachine::installFromEnvironment(SimClockMode::stepped);
    ASSERT_TRUE(first->installDriver(file2ch));
    EXPECT_TRUE(fs::is_regular_file(state.path() / "tavrine/simulated-machine/installed" / file2ch));

    auto second = SimulatedMachine::installFromEnvironment(SimClockMode::stepped);
    EXPECT_NE(second->deviceID("BlackHole2ch_UID"), 0u);
}

namespace {

struct KeptDriverCase {
    const char* name;
    const char* profile;
    std::string driver;
    const char* uid;
    bool pending; // finished outside the program: there only after a restart
};

void PrintTo(const KeptDriverCase& c, std::ostream* out)
{
    *out << c.name;
}

}

class KeptDriverTest : public ::testing::TestWithParam<KeptDriverCase> { };

TEST_P(KeptDriverTest, IsInTheMachineAtEveryLaterStart)
{
    const auto& c = GetParam();
    TempFolder root("machine");
    const SimDriverFolder folder(root.path());
    {
        StartedMachine first(root.path(), c.profile);
        ASSERT_FALSE(first.has(c.uid));
        if (c.pending) {
            first.machine->addPendingDriverInstall(c.driver);
            EXPECT_EQ(folder.entries(Kind::pending), std::vector<std::string> { c.driver });
            EXPECT_FALSE(first.has(c.uid));
        } else {
            ASSERT_TRUE(first.machine->installDriver(c.driver));
        }
    }
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        StartedMachine next(root.path(), c.profile);
        EXPECT_TRUE(next.has(c.uid));
        EXPECT_EQ(folder.entries(Kind::installed), std::vector<std::string> { c.driver });
        EXPECT_TRUE(folder.entries(Kind::pending).empty());
        EXPECT_TRUE(next.machine->pendingDriverInstalls().empty());
        EXPECT_EQ(next.reported(), "");
    }

    // Deleting the one entry takes the driver out again.
    fs::remove(root.path() / "installed" / c.driver);
    EXPECT_FALSE(StartedMachine(root.path(), c.profile).has(c.uid));
}

INSTANTIATE_TEST_SUITE_P(Drivers, KeptDriverTest,
    ::testing::Values(KeptDriverCase { "TwoChannel", "no-loopback", file2ch, "BlackHole2ch_UID", false },
        KeptDriverCase { "SixteenChannel", "default", file16ch, "BlackHole16ch_UID", false },
        KeptDriverCase { "PendingSixteenChannel", "no-loopback", file16ch, "BlackHole16ch_UID", true },
        KeptDriverCase { "PendingTwoChannel", "no-loopback", file2ch, "BlackHole2ch_UID", true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimDriverFolder, RestartInTheSameRunCompletesAndKeepsThePendingInstallation)
{
    TempFolder root("machine");
    StartedMachine run(root.path(), "no-loopback");
    SimulatedMachine::install(run.machine);
    run.machine->addPendingDriverInstall(file16ch);
    MachineRestart::request();
    EXPECT_TRUE(run.has("BlackHole16ch_UID"));
    const SimDriverFolder folder(root.path());
    EXPECT_EQ(folder.entries(Kind::installed), std::vector<std::string> { file16ch });
    EXPECT_TRUE(folder.entries(Kind::pending).empty());
}

// The runner installs from a thread of its own while the program goes on with the machine.
TEST(SimDriverFolder, DriverInstalledByTheRunnersThreadIsKept)
{
    TempFolder root("machine");
    StartedMachine run(root.path(), "no-loopback");
    SimulatedMachine::install(run.machine);
    const auto brew = root.path() / "brew";
    writeEntry(brew, "#!/bin/sh\n");
    fs::permissions(brew, fs::perms(0755));

    SimulatedPrivilegedRunner runner(std::chrono::milliseconds(0));
    std::promise<int> ended;
    auto status = ended.get_future();
    EXPECT_FALSE(runner.run("/usr/bin/osascript",
        { "-e",
            "do shell script \"" + brew.string()
                + " install --cask blackhole-2ch\" with administrator privileges" },
        [&ended](int code, std::string) { ended.set_value(code); }));
    run.machine->addPendingDriverInstall(file16ch);
    ASSERT_EQ(status.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(status.get(), 0);
    EXPECT_TRUE(run.has("BlackHole2ch_UID"));
    const SimDriverFolder folder(root.path());
    EXPECT_EQ(folder.entries(Kind::installed), std::vector<std::string> { file2ch });
    EXPECT_EQ(folder.entries(Kind::pending), std::vector<std::string> { file16ch });
}

// Whatever the folder holds, the machine starts; it takes what it knows and leaves the rest alone.
TEST(SimDriverFolder, UnknownAndOddEntriesAreLeftAlone)
{
    TempFolder root("machine");
    const auto installed = root.path() / "installed";
    writeEntry(installed / file16ch, std::string("\0\xff garbage \x1b[2J", 15));
    writeEntry(installed / "BlackHole64ch.driver", "");
    writeEntry(installed / "notes.txt", "mine");
    writeEntry(installed / ".BlackHole2ch.driver.tmp", "");
    fs::create_symlink(root.path() / "nowhere", installed / file2ch); // leads nowhere: not there
    writeEntry(root.path() / "pending" / "Other.driver", "");
    writeEntry(root.path() / "unknown-folder" / file2ch, "");

    StartedMachine machine(root.path(), "no-loopback");
    EXPECT_TRUE(machine.has("BlackHole16ch_UID"));
    EXPECT_FALSE(machine.has("BlackHole2ch_UID"));
    EXPECT_EQ(machine.reported(), "");
    for (const char* kept :
        { "installed/BlackHole64ch.driver", "installed/notes.txt", "pending/Other.driver" })
        EXPECT_TRUE(fs::exists(root.path() / kept)) << kept;

    // A driver bundle (a folder) of a known name counts as an entry too.
    fs::remove(installed / file2ch);
    fs::create_directories(installed / file2ch / "Contents");
    EXPECT_TRUE(StartedMachine(root.path(), "no-loopback").has("BlackHole2ch_UID"));
}

namespace {

struct BrokenFolderCase {
    const char* name;
    std::function<void(const fs::path& root)> prepare;
    bool installedBefore; // the 2-channel driver is there at the start
    std::vector<std::string> reportsHold; // at the start, then after installing the 16-channel one
};

void PrintTo(const BrokenFolderCase& c, std::ostream* out)
{
    *out << c.name;
}

}

class BrokenFolderTest : public ::testing::TestWithParam<BrokenFolderCase> { };

// A folder that cannot be read or written never stops the machine: what it cannot keep is
// installed for this run, and every failure is reported.
TEST_P(BrokenFolderTest, MachineStartsAndInstallsAndTellsWhy)
{
    const auto& c = GetParam();
    TempFolder parent("parent");
    const auto root = parent.path() / "machine";
    c.prepare(root);

    StartedMachine machine(root, "no-loopback");
    EXPECT_EQ(machine.has("BlackHole2ch_UID"), c.installedBefore);
    EXPECT_TRUE(machine.machine->installDriver(file16ch));
    EXPECT_TRUE(machine.has("BlackHole16ch_UID"));
    machine.machine->addPendingDriverInstall(file2ch);
    EXPECT_EQ(machine.machine->completePendingDriverInstalls(), 1u);
    EXPECT_TRUE(machine.has("BlackHole2ch_UID"));
    for (const auto& part : c.reportsHold)
        EXPECT_NE(machine.reported().find(part), std::string::npos) << part << " in\n" << machine.reported();
}

INSTANTIATE_TEST_SUITE_P(Folders, BrokenFolderTest,
    ::testing::Values(BrokenFolderCase { "AFileWhereTheFolderBelongs",
                          [](const fs::path& root) { writeEntry(root, "x"); }, false,
                          { "simulated machine: cannot read ", "/machine/installed: Not a directory",
                              "simulated machine: BlackHole16ch.driver not kept in ",
                              "BlackHole2ch.driver not kept in " } },
        BrokenFolderCase { "AFileWhereInstalledBelongs",
            [](const fs::path& root) {
                writeEntry(root / "installed", "x");
                writeEntry(root / "pending" / file2ch, "");
            },
            // Pending but never recorded as installed: it is installed for this run, and stays
            // pending, so no start loses it.
            true, { "cannot read ", "BlackHole16ch.driver not kept in " } }),
    [](const auto& info) { return std::string(info.param.name); });

// A folder of the user's that the program may read but not write, and one it may not read: the
// run goes on, what the folder holds stays, and the failures are told.
TEST(SimDriverFolder, FolderWithoutPermissionsIsToldAndNothingIsLost)
{
    TempFolder parent("parent");
    fs::permissions(parent.path(), fs::perms(0755));
    const auto root = parent.path() / "machine";
    writeEntry(root / "installed" / file2ch, "");
    writeEntry(root / "pending" / file16ch, "");
    for (const auto& folder : { root, root / "installed", root / "pending" })
        fs::permissions(folder, fs::perms(0555));

    const auto readOnly = UnprivilegedRun::text(parent.path(), [] {
        StartedMachine machine("machine", "no-loopback");
        return std::string(machine.has("BlackHole2ch_UID") ? "2ch " : "")
            + (machine.has("BlackHole16ch_UID") ? "16ch " : "") + "\n" + machine.reported();
    });
    ASSERT_TRUE(readOnly);
    EXPECT_TRUE(readOnly->starts_with("2ch 16ch \n")) << *readOnly;
    EXPECT_NE(readOnly->find("BlackHole16ch.driver not kept in machine/installed: "), std::string::npos)
        << *readOnly;
    // The pending installation could not be recorded as done, so it stays pending.
    EXPECT_TRUE(fs::exists(root / "pending" / file16ch));

    fs::permissions(root / "installed", fs::perms(0));
    const auto unreadable = UnprivilegedRun::text(parent.path(), [] {
        StartedMachine machine("machine", "no-loopback");
        return std::string(machine.has("BlackHole2ch_UID") ? "2ch" : "") + "\n" + machine.reported();
    });
    ASSERT_TRUE(unreadable);
    EXPECT_NE(unreadable->find("\nsimulated machine: cannot read machine/installed: Permission denied"),
        std::string::npos)
        << *unreadable;
    fs::permissions(root / "installed", fs::perms(0755));
    fs::permissions(root, fs::perms(0755));
}

// An installation that waits for the restart is done only once its installed entry is written: when
// it cannot be (a file where "installed" belongs), the driver is there for this run and the pending
// entry stays, so that the next start, with the folder mended, still completes it.
TEST(SimDriverFolder, PendingInstallationWhoseInstalledEntryCannotBeWrittenStaysPending)
{
    TempFolder root("machine");
    writeEntry(root.path() / "installed", "x");
    writeEntry(root.path() / "pending" / file16ch, "");
    {
        StartedMachine first(root.path(), "no-loopback");
        EXPECT_TRUE(first.has("BlackHole16ch_UID"));
        EXPECT_NE(first.reported().find(file16ch + " not kept in "), std::string::npos) << first.reported();
        EXPECT_TRUE(fs::exists(root.path() / "pending" / file16ch));
    }
    fs::remove(root.path() / "installed");
    StartedMachine next(root.path(), "no-loopback");
    EXPECT_TRUE(next.has("BlackHole16ch_UID"));
    const SimDriverFolder folder(root.path());
    EXPECT_EQ(folder.entries(Kind::installed), std::vector<std::string> { file16ch });
    EXPECT_TRUE(folder.entries(Kind::pending).empty());
}

// An entry that is there already is the user's or an earlier run's: installing the driver again
// leaves it as it is (a file keeps its bytes, a driver bundle's folder stays and nothing is told).
TEST(SimDriverFolder, AnEntryThatIsThereAlreadyIsLeftAsItIs)
{
    TempFolder root("machine");
    const auto installed = root.path() / "installed";
    writeEntry(installed / file2ch, "my own notes");
    fs::permissions(installed / file2ch, fs::perms(0600));
    writeEntry(installed / file16ch / "Contents" / "Info.plist", "bundle");

    StartedMachine machine(root.path(), "no-loopback");
    EXPECT_TRUE(machine.has("BlackHole2ch_UID"));
    EXPECT_TRUE(machine.has("BlackHole16ch_UID"));
    EXPECT_TRUE(machine.machine->installDriver(file2ch));
    EXPECT_TRUE(machine.machine->installDriver(file16ch));
    machine.machine->addPendingDriverInstall(file2ch);
    EXPECT_EQ(machine.reported(), "");
    std::ifstream notes(installed / file2ch);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "my own notes");
    EXPECT_EQ(fs::status(installed / file2ch).permissions(), fs::perms(0600));
    EXPECT_TRUE(fs::is_regular_file(installed / file16ch / "Contents" / "Info.plist"));
}

// A pending entry that cannot be removed (here a folder with something in it) is told, and the
// folder says it is still there.
TEST(SimDriverFolder, PendingEntryThatCannotBeRemovedIsTold)
{
    TempFolder root("machine");
    const auto pendingEntry = root.path() / "pending" / file16ch;
    writeEntry(pendingEntry / "Contents" / "Info.plist", "bundle");

    StartedMachine machine(root.path(), "no-loopback");
    EXPECT_TRUE(machine.has("BlackHole16ch_UID"));
    EXPECT_NE(machine.reported().find("simulated machine: cannot remove " + pendingEntry.string() + ": "),
        std::string::npos)
        << machine.reported();
    std::vector<std::string> told;
    const SimDriverFolder folder(root.path(), [&told](const std::string& line) { told.push_back(line); });
    EXPECT_FALSE(folder.remove(Kind::pending, file16ch));
    EXPECT_EQ(told.size(), 1u);
    EXPECT_TRUE(fs::exists(pendingEntry / "Contents" / "Info.plist"));
    EXPECT_EQ(folder.entries(Kind::installed), std::vector<std::string> { file16ch });
}

// A start removes what writes of entries killed half-way left, in both kinds of entry, and nothing
// else: not an entry, not a hidden name of another form, not a folder of a temporary file's form.
TEST(SimDriverFolder, StartRemovesUnfinishedWritesOfEntries)
{
    TempFolder root("machine");
    TempFolder elsewhere("elsewhere");
    const auto installed = root.path() / "installed";
    const auto pending = root.path() / "pending";
    const std::string uuid = Uuid::random().string();
    enum class What { file, linkToFile, linkToFolder, folder };
    struct Entry {
        fs::path path;
        What what;
        bool removed;
    };
    // Only names of a temporary's exact form go; a link goes as a link, and what it leads to stays.
    const std::vector<Entry> entries {
        { AtomicFile::temporaryPath(installed / file16ch), What::file, true },
        { AtomicFile::temporaryPath(pending / file2ch), What::file, true },
        { AtomicFile::temporaryPath(installed / file2ch), What::linkToFile, true },
        { AtomicFile::temporaryPath(pending / file16ch), What::linkToFolder, true },
        { AtomicFile::temporaryPath(pending / file2ch), What::folder, false },
        { installed / file2ch, What::file, false },
        { installed / ("BlackHole16ch.driver." + uuid + ".tmp"), What::file, false }, // not hidden
        { installed / ".BlackHole2ch.driver.tmp", What::file, false },
        { pending / (".BlackHole16ch.driver." + uuid + ".bak"), What::file, false },
        { pending / (".BlackHole16ch.driver." + uuid + ".tmp.bak"), What::file, false },
        { pending / (".BlackHole16ch.driver.not-a-uuid.tmp"), What::file, false },
    };
    const auto leadsTo = elsewhere.path() / "kept";
    writeEntry(leadsTo, "the user's");
    fs::create_directories(elsewhere.path() / "folder");
    for (const auto& entry : entries) {
        fs::create_directories(entry.path.parent_path());
        switch (entry.what) {
        case What::file:
            writeEntry(entry.path, "");
            break;
        case What::linkToFile:
            fs::create_symlink(leadsTo, entry.path);
            break;
        case What::linkToFolder:
            fs::create_symlink(elsewhere.path() / "folder", entry.path);
            break;
        case What::folder:
            fs::create_directories(entry.path);
            break;
        }
    }

    StartedMachine machine(root.path(), "no-loopback");
    for (const auto& entry : entries)
        EXPECT_EQ(fs::exists(fs::symlink_status(entry.path)), !entry.removed) << entry.path;
    EXPECT_EQ(RegularFile::read(leadsTo).bytes, "the user's");
    EXPECT_TRUE(fs::is_directory(elsewhere.path() / "folder"));
    EXPECT_FALSE(machine.has("BlackHole16ch_UID")) << "a temporary file is no entry";
    EXPECT_EQ(machine.reported(), "");
}
