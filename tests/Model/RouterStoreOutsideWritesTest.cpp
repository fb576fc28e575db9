// What another program, a sync or a disk mounted late puts into a state file while the program
// runs: the next write of the program keeps it in a copy first, or is held back while no copy can
// be kept. And a link is told as leading nowhere only while it does.
#include "OutsideWritesFixture.h"

#include "Model/ModelJson.h"
#include "Model/SourceKey.h"
#include "Model/UnreadableFile.h"
#include "Platform/AtomicFile.h"
#include "support/FileModes.h"
#include "support/FileSizeLimit.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

class RouterStoreOutsideWritesTest : public OutsideWritesFixture { };

// Bytes that the program neither read nor wrote are copied aside, beside the file's name and as
// private as they were, before the first change is written over them, at its name or through its
// link (which stays); the store names the copy. The change waits until a look finds them as they
// were, since their writer may not have finished. Once seen, they need no second copy.
TEST_F(RouterStoreOutsideWritesTest, BytesWrittenOutsideTheProgramAreKeptInACopyBeforeAChangeGoesIn)
{
    struct Appearance {
        const char* name;
        bool linked; // the state file is a link to Synced/<name>
        bool folderAtStart; // of a link: Synced is there when the program starts
        bool oursAtStart; // the file holds the program's own when it starts
        bool atomically; // the other program replaces the file in one step
    };
    const Appearance appearances[] = {
        { "a file synced into the linked folder, changed before it was read", true, true, false, true },
        { "a sync's write through a link", true, true, true, true },
        { "another program's write through a link", true, true, true, false },
        { "another program's write at its name", false, true, true, false },
        { "another program's file at its name, over the start's or none", false, true, false, true },
    };
    for (const auto& file : stateFiles()) {
        for (const auto& a : appearances) {
            SCOPED_TRACE(file.name + ", " + a.name);
            const fs::path target = laidOut(file, a.linked, a.folderAtStart);
            if (a.oursAtStart)
                ASSERT_TRUE(FileContents::write(target, file.ours));
            auto& s = fakeStore();

            writeAsAnotherProgram(target, file.theirs, a.atomically);
            advance(RouterStore::writeRetryInterval.count());
            EXPECT_TRUE(s.failedWrites().empty()) << "the file is there to write";
            EXPECT_EQ(bytesOf(target), file.theirs) << "nothing is written before a change";

            file.change(s);
            EXPECT_EQ(s.failedWrites(), (std::map<fs::path, int> { { file.path, EBUSY } }));
            EXPECT_TRUE(s.awaitsOutsideWriter(file.path));
            EXPECT_EQ(bytesOf(target), file.theirs);
            EXPECT_TRUE(copiesOf(file.path).empty());
            advance(RouterStore::writeRetryInterval.count());

            EXPECT_FALSE(s.awaitsOutsideWriter(file.path));
            const auto copies = copiesOf(file.path);
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(bytesOf(copies[0]), file.theirs);
            EXPECT_EQ(fileMode(copies[0]), 0640u);
            EXPECT_EQ(s.keptOutsideWrites(), (std::map<fs::path, fs::path> { { file.path, copies[0] } }));
            EXPECT_TRUE(s.failedWrites().empty());
            EXPECT_EQ(file.namesIn(target), file.namesHeld(s));
            EXPECT_EQ(fileMode(target), 0640u);
            EXPECT_EQ(fs::is_symlink(file.path), a.linked);
            EXPECT_NE(logText().find(file.name + " was written outside the program, kept a copy as "
                          + copies[0].filename().string()),
                std::string::npos)
                << logText();

            file.change(s);
            EXPECT_EQ(copiesOf(file.path), copies) << "what the program wrote needs no copy";
            EXPECT_EQ(file.namesIn(target), file.namesHeld(s));
        }
    }
}

// A file that holds only what the program read or wrote, or nothing any more, has nothing of
// another program's to lose: it is written without a copy.
TEST_F(RouterStoreOutsideWritesTest, AFileHoldingNothingOfAnotherProgramsIsWrittenWithoutACopy)
{
    struct Case {
        const char* name;
        bool linked;
        std::function<void(const fs::path& target)> meanwhile;
    };
    const Case cases[] = {
        { "unchanged since", false, [](const fs::path&) {} },
        { "unchanged since, through a link", true, [](const fs::path&) {} },
        { "removed since", false, [](const fs::path& target) { fs::remove(target); } },
        { "removed since from the linked folder", true, [](const fs::path& target) { fs::remove(target); } },
    };
    for (const auto& file : stateFiles()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(file.name + ", " + c.name);
            const fs::path target = laidOut(file, c.linked);
            ASSERT_TRUE(FileContents::write(target, file.ours));
            auto& s = fakeStore();
            file.change(s);
            c.meanwhile(target);
            file.change(s);
            EXPECT_TRUE(copiesOf(file.path).empty());
            EXPECT_TRUE(s.keptOutsideWrites().empty());
            EXPECT_TRUE(s.failedWrites().empty());
            EXPECT_EQ(file.namesIn(target), file.namesHeld(s));
            EXPECT_EQ(fs::is_symlink(file.path), c.linked);
        }
    }
}

// When no copy of another program's bytes can be kept, the file is not written over, also when the
// write itself could go in: the change is held back, the store says why, and the retry or the quit
// keeps the copy and writes the change once it can.
TEST_F(RouterStoreOutsideWritesTest, WhileNoCopyCanBeKeptTheFileIsNotWrittenOverAndTheChangeWaits)
{
    struct Then {
        const char* name;
        std::function<void(RouterStore&)> step;
    };
    const Then thens[] = {
        { "the retry", [this](RouterStore&) { advance(RouterStore::writeRetryInterval.count()); } },
        { "the quit", [](RouterStore& s) { s.applicationWillTerminate(); } },
    };
    struct Cause {
        const char* name;
        int error;
    };
    const Cause causes[] = {
        { "a full disk (here a file-size limit), for the file too", EFBIG },
        { "no room for the copy's name alone", ENOSPC },
    };
    bool copyFails = false;
    keepCopy = [&copyFails](const fs::path& file) {
        return copyFails ? UnreadableFile::Kept(std::nullopt, ENOSPC) : UnreadableFile::keepCopy(file);
    };
    for (const auto& file : stateFiles()) {
        for (const auto& cause : causes) {
            for (const auto& then : thens) {
                SCOPED_TRACE(file.name + ", " + cause.name + ", " + then.name);
                laidOut(file, false);
                ASSERT_TRUE(FileContents::write(file.path, file.ours));
                auto& s = fakeStore();
                writeAsAnotherProgram(file.path, file.theirs, false);
                {
                    std::optional<FileSizeLimit> full;
                    if (cause.error == EFBIG)
                        full.emplace(16);
                    copyFails = cause.error == ENOSPC;
                    file.change(s);
                    // Kept once they stayed as they were for a look.
                    advance(RouterStore::writeRetryInterval.count());
                    for (int retry = 0; retry < 2; ++retry) {
                        EXPECT_EQ(s.failedWrites(), (std::map<fs::path, int> { { file.path, cause.error } }));
                        EXPECT_EQ(s.unkeptOutsideWrites(), std::set<fs::path> { file.path });
                        EXPECT_EQ(bytesOf(file.path), file.theirs);
                        EXPECT_TRUE(copiesOf(file.path).empty());
                        EXPECT_TRUE(s.keptOutsideWrites().empty());
                        advance(RouterStore::writeRetryInterval.count());
                    }
                    copyFails = false;
                }
                // Told when the scene was saved: it waited for the other program first.
                if (file.path == scenesPath())
                    EXPECT_EQ(textOf(s.presetMessage()),
                        std::optional<std::string>("场景「local」没能保存：scenes.json 里有程序外写入的内容，"
                                                   "可能还在写入；等它写完再保存"));

                then.step(s);
                const auto copies = copiesOf(file.path);
                ASSERT_EQ(copies.size(), 1u);
                EXPECT_EQ(bytesOf(copies[0]), file.theirs);
                EXPECT_EQ(s.keptOutsideWrites(), (std::map<fs::path, fs::path> { { file.path, copies[0] } }));
                EXPECT_TRUE(s.failedWrites().empty());
                EXPECT_TRUE(s.unkeptOutsideWrites().empty());
                EXPECT_EQ(file.namesIn(file.path), file.namesHeld(s));
            }
        }
    }
}

// A link into a folder that is there, whose file is not (yet), holds nothing of the user's until
// they change the file's contents: nothing is told (nothing failed), the start's own device is not
// written there, not even at the quit, and the first change is written there.
TEST_F(RouterStoreOutsideWritesTest, ALinkIntoAFolderWithoutTheFileIsWrittenOnlyOnceTheUserChangesIt)
{
    for (const auto& file : stateFiles()) {
        for (const bool quits : { false, true }) {
            SCOPED_TRACE(file.name + (quits ? ", the quit" : ", a change"));
            const fs::path target = laidOut(file, true);

            auto& s = fakeStore();
            EXPECT_TRUE(s.failedWrites().empty());
            EXPECT_EQ(logText().find(" leads nowhere"), std::string::npos) << logText();
            advance(3 * RouterStore::writeRetryInterval.count());
            EXPECT_FALSE(fs::exists(target));
            EXPECT_EQ(clock->pendingTimers(), 1u) << "looking behind the link";
            if (quits) {
                s.applicationWillTerminate();
                EXPECT_FALSE(fs::exists(target));
                continue;
            }

            file.change(s);
            EXPECT_TRUE(s.failedWrites().empty());
            EXPECT_EQ(file.namesIn(target), file.namesHeld(s));
            EXPECT_TRUE(fs::is_symlink(file.path));
            EXPECT_TRUE(copiesOf(file.path).empty());
            EXPECT_EQ(clock->pendingTimers(), 0u) << "nothing more to look at";
        }
    }
}

// A link that leads nowhere at start is told, and stops being told once it leads somewhere, with
// nothing done by the user and nothing written: its folder appears, or a folder takes the place of
// a file where it should be. What is behind it is looked at until a file is there.
TEST_F(RouterStoreOutsideWritesTest, ALinkThatLeadsNowhereIsToldOnlyUntilItLeadsSomewhere)
{
    struct Case {
        const char* name;
        fs::path folder; // where the link leads
        int error; // at start
    };
    const Case cases[] = {
        { "its folder appears", synced / "Unmounted", ENOENT },
        { "a folder takes a file's place", synced / "plain", ENOTDIR },
    };
    for (const auto& file : stateFiles()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(file.name + ", " + c.name);
            withoutStoreOrFiles();
            fs::remove_all(synced);
            fs::create_directories(synced);
            ASSERT_TRUE(FileContents::write(synced / "plain", "a file"));
            const fs::path target = c.folder / file.name;
            fs::create_symlink(target, file.path);
            auto& s = fakeStore();
            ASSERT_EQ(s.failedWrites(), (std::map<fs::path, int> { { file.path, c.error } }));

            fs::remove(synced / "plain");
            fs::create_directories(c.folder);
            advance(RouterStore::writeRetryInterval.count());
            EXPECT_TRUE(s.failedWrites().empty());
            EXPECT_EQ(clock->pendingTimers(), 1u) << "looking for a file behind it";
            EXPECT_FALSE(fs::exists(target));
        }
    }
}

// A file that arrives behind a link that had none behind it at start (a synced folder mounted after a
// start at login, or filled by its first sync) is read as the start would have read it, as long as
// the user has not changed what it holds: its devices or scenes replace what the start made. A file
// in no stored format is kept aside as at start, but left as it is until the user changes the
// file's contents; once they have, what arrives is kept in a copy before their change is written.
TEST_F(RouterStoreOutsideWritesTest, AFileThatArrivesBehindALinkWithoutItIsReadAsAtStart)
{
    struct Case {
        const char* name;
        bool folderAtStart; // the link leads into a folder that is there, without the file
        bool folderFirst; // the folder appears empty, and the file a look later
        bool changedBefore; // the user changes the file's contents before it arrives
        bool inFormat;
    };
    const Case cases[] = {
        { "with its folder", false, false, false, true },
        { "after its folder", false, true, false, true },
        { "into a folder that was there", true, false, false, true },
        { "in no stored format", false, false, false, false },
        { "into a folder that was there, in no stored format", true, false, false, false },
        { "after a change of the user's", false, false, true, true },
    };
    const std::string notInFormat = "{ not a list";
    for (const auto& file : stateFiles()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(file.name + ", " + c.name);
            const fs::path target = laidOut(file, true, c.folderAtStart);
            auto& s = fakeStore();
            std::map<fs::path, int> toldAtStart;
            if (!c.folderAtStart)
                toldAtStart[file.path] = ENOENT;
            ASSERT_EQ(s.failedWrites(), toldAtStart);
            if (c.changedBefore)
                file.change(s);
            const std::string held = file.namesHeld(s);
            if (c.folderFirst) {
                fs::create_directories(synced);
                advance(RouterStore::writeRetryInterval.count());
                EXPECT_TRUE(s.failedWrites().empty());
                EXPECT_EQ(file.namesHeld(s), held);
            }

            const std::string appeared = c.inFormat ? file.theirs : notInFormat;
            writeAsAnotherProgram(target, appeared, true);
            // Seen once, then read when it is as it was; in no stored format, once it stayed so.
            const int looks = c.inFormat ? 2 : RouterStore::looksBeforeSettingAside + 1;
            advance(looks * RouterStore::writeRetryInterval.count());
            EXPECT_TRUE(s.failedWrites().empty());
            EXPECT_EQ(clock->pendingTimers(), 0u) << "nothing more to look at";
            EXPECT_TRUE(fs::is_symlink(file.path));
            const auto copies = copiesOf(file.path);
            if (c.inFormat && !c.changedBefore) {
                EXPECT_EQ(file.namesHeld(s), "TheirA;TheirB;");
                EXPECT_EQ(bytesOf(target), file.theirs);
                EXPECT_TRUE(copies.empty());
                EXPECT_NE(logText().find(file.name + " appeared behind its link; read it"), std::string::npos)
                    << logText();
                if (file.path == configPath())
                    EXPECT_EQ(s.selectedID(), std::optional(s.configs().front().id));
                file.change(s);
                EXPECT_TRUE(file.namesHeld(s).starts_with("TheirA;TheirB;"));
                EXPECT_EQ(file.namesIn(target), file.namesHeld(s));
                EXPECT_TRUE(copiesOf(file.path).empty());
                continue;
            }
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(bytesOf(copies[0]), appeared);
            EXPECT_EQ(c.changedBefore ? s.keptOutsideWrites() : s.setAsideFiles(),
                (std::map<fs::path, fs::path> { { file.path, copies[0] } }));
            EXPECT_EQ(file.namesHeld(s), held);
            if (c.changedBefore) {
                EXPECT_EQ(file.namesIn(target), held);
                continue;
            }
            EXPECT_EQ(bytesOf(target), appeared) << "left for a writer that may resume";
            file.change(s);
            EXPECT_EQ(file.namesIn(target), file.namesHeld(s));
            EXPECT_EQ(copiesOf(file.path), copies) << "kept once";
        }
    }
}

// A file that arrives behind a link after the last look, or that the last look saw but did not read
// yet, is left as it is by the quit, which writes only held-back changes: its bytes stay as they
// arrived and its devices do not run. The next start reads it.
TEST_F(RouterStoreOutsideWritesTest, AFileThatArrivesBehindALinkJustBeforeTheQuitIsLeftForTheNextStart)
{
    auto desk = routed("Desk", { SourceKey::systemGlobal });
    auto studio = routed("Studio", { SourceKey::systemGlobal });
    studio.id = desk.id; // a read would renew it and write the file back
    const fs::path target = synced / ModelFiles::configFileName;
    for (const int looks : { 0, 1 }) {
        SCOPED_TRACE(std::to_string(looks) + " looks at it");
        laidOut(stateFiles()[0], true, false);
        engines = std::make_shared<FakeEngineLog>();
        auto& s = makeStore(fakeEngines(engines));
        s.start();
        const int started = engines->starts;

        fs::create_directories(synced);
        ASSERT_TRUE(ModelFiles::saveConfigs(target, { desk, studio }));
        const std::string arrived = bytesOf(target);
        advance(looks * RouterStore::writeRetryInterval.count());
        s.applicationWillTerminate();
        EXPECT_EQ(bytesOf(target), arrived);
        EXPECT_EQ(engines->starts, started);
        EXPECT_EQ(namesOf(s.configs()), "Tavrine;");

        EXPECT_EQ(namesOf(fakeStore().configs()), "Desk;Studio;");
    }
}

// The devices that appear behind config.json's link run in place of the one the start made and
// ran, as the file's devices run at a start: repeated ids renewed, values brought into range, a
// clock moved off a device with inputs, the first one selected, a switched-off one left off. A start
// told not to run devices runs none.
TEST_F(RouterStoreOutsideWritesTest, DevicesThatAppearBehindTheConfigLinkRunInPlaceOfTheStartsOwn)
{
    auto desk = routed("Desk", { SourceKey::systemGlobal });
    desk.clockDeviceUID = "USBAudioInterface:0001"; // it has inputs
    auto studio = routed("Studio", { SourceKey::systemGlobal });
    studio.id = desk.id; // a hand-edited file
    studio.volume = 7.0;
    auto spare = routed("Spare", { SourceKey::systemGlobal });
    spare.enabled = false;
    const fs::path target = synced / ModelFiles::configFileName;
    const auto appear = [&] {
        fs::create_directories(synced);
        ASSERT_TRUE(ModelFiles::saveConfigs(target, { desk, studio, spare }));
        advance(2 * RouterStore::writeRetryInterval.count());
    };

    laidOut(stateFiles()[0], true, false);
    auto& s = makeStore();
    s.start();
    ASSERT_EQ(s.configs().size(), 1u);
    const Uuid startsOwn = s.configs()[0].id;
    ASSERT_EQ(s.statuses().at(startsOwn).label(), "运行中");
    ASSERT_TRUE(deviceNamed("Tavrine"));

    appear();
    ASSERT_EQ(namesOf(s.configs()), "Desk;Studio;Spare;");
    const Uuid renewed = s.configs()[1].id;
    EXPECT_NE(renewed, desk.id);
    EXPECT_EQ(s.configs()[1].volume, 1.0);
    EXPECT_EQ(s.configs()[0].clockDeviceUID, speakers) << "the output-only device";
    EXPECT_EQ(s.selectedID(), std::optional(desk.id));
    EXPECT_EQ(ModelFiles::loadConfigs(target).items, s.configs()) << "written back as read";
    EXPECT_EQ(s.statuses().at(desk.id).label(), "运行中");
    EXPECT_EQ(s.statuses().at(renewed).label(), "运行中");
    EXPECT_TRUE(!s.statuses().contains(spare.id) || s.statuses().at(spare.id) == DeviceStatus::off());
    EXPECT_TRUE(deviceNamed("Desk"));
    EXPECT_TRUE(deviceNamed("Studio"));
    EXPECT_FALSE(deviceNamed("Spare"));
    EXPECT_FALSE(deviceNamed("Tavrine")) << "the start's own device is gone";
    EXPECT_TRUE(copiesOf(configPath()).empty());

    laidOut(stateFiles()[0], true, false);
    auto& quiet = fakeStore();
    quiet.start();
    appear();
    EXPECT_EQ(namesOf(quiet.configs()), "Desk;Studio;Spare;");
    EXPECT_EQ(engines->starts, 0);

    // A file without devices is, as at a start, written with the start's device, which runs on.
    laidOut(stateFiles()[0], true, false);
    auto& onItsOwn = makeStore();
    onItsOwn.start();
    const Uuid own = onItsOwn.configs().at(0).id;
    fs::create_directories(synced);
    ASSERT_TRUE(FileContents::write(target, "[]"));
    advance(2 * RouterStore::writeRetryInterval.count());
    EXPECT_EQ(deviceNamesIn(target), "Tavrine;");
    ASSERT_EQ(onItsOwn.configs().size(), 1u);
    EXPECT_EQ(onItsOwn.configs()[0].id, own);
    EXPECT_EQ(onItsOwn.statuses().at(own).label(), "运行中");
    EXPECT_TRUE(copiesOf(configPath()).empty());
}
