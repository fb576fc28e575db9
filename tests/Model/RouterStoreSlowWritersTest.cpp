// Another program that writes a state file over some time (a copy, an editor saving in place, a
// sync or a network folder filling it) and keeps it open meanwhile: the program neither reads
// half of it nor puts its own file in its place while it writes, so that every byte it writes
// ends whole in the file the program reads or in the copy the store names.
#include "OutsideWritesFixture.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

class RouterStoreSlowWritersTest : public OutsideWritesFixture {
protected:
    // Another program's file, made (or emptied) and kept open while its bytes go in bit by bit.
    class Writer {
    public:
        Writer(const fs::path& file, std::string bytes)
            : bytes_(std::move(bytes))
            , fd_(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644))
        {
            EXPECT_GE(fd_, 0) << file;
        }
        ~Writer() { close(); }

        // Writes on up to that part of its bytes.
        void upTo(double part)
        {
            const auto end = static_cast<size_t>(part * static_cast<double>(bytes_.size()));
            ASSERT_EQ(
                ::write(fd_, bytes_.data() + written_, end - written_), static_cast<ssize_t>(end - written_));
            written_ = end;
        }
        void upToBytes(size_t end) { upTo(static_cast<double>(end) / static_cast<double>(bytes_.size())); }
        void close()
        {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = -1;
        }
        std::string soFar() const { return bytes_.substr(0, written_); }

    private:
        std::string bytes_;
        int fd_;
        size_t written_ = 0;
    };

    void looks(int count) { advance(count * RouterStore::writeRetryInterval.count()); }
};

// A writer that makes the file and fills it a moment later is let finish: what arrives is read once
// it holds bytes and stayed as it was from one look to the next, and a file in no stored format
// (half of one) only once it stayed so for longer. Neither an empty nor a half-written file is set
// aside, an empty one however long it stays so (a sync's placeholder, a copy stalled on a full
// disk), and the file the writer keeps open is the one read, never one the program put in its place.
TEST_F(RouterStoreSlowWritersTest, AFileBehindALinkIsReadOnlyOnceItsWriterHasFilledIt)
{
    struct Case {
        const char* name;
        std::vector<double> soFar; // how much of its bytes the writer has written at each look
    };
    std::vector<double> pausedHalfWay(RouterStore::looksBeforeSettingAside, 0.5);
    pausedHalfWay.insert(pausedHalfWay.begin(), 0.0);
    const std::vector<Case> cases {
        { "created empty, filled looks later", { 0.0, 0.0, 0.0 } },
        { "kept empty for longer than a file in no stored format waits",
            std::vector<double>(RouterStore::looksBeforeSettingAside + 2, 0.0) },
        { "filled in parts", { 0.0, 0.5 } },
        { "paused half-way for looks", pausedHalfWay },
    };
    for (const auto& file : stateFiles()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(file.name + ", " + c.name);
            const fs::path target = laidOut(file, true, false);
            auto& s = fakeStore();
            const std::string held = file.namesHeld(s);
            fs::create_directories(synced);
            Writer writer(target, file.theirs);
            for (const double part : c.soFar) {
                writer.upTo(part);
                looks(1);
                EXPECT_EQ(file.namesHeld(s), held);
                EXPECT_TRUE(s.setAsideFiles().empty());
                EXPECT_TRUE(copiesOf(file.path).empty());
                EXPECT_EQ(bytesOf(target), writer.soFar()) << "nothing of the program's written there";
            }
            writer.upTo(1.0);
            writer.close();
            looks(1);
            EXPECT_EQ(file.namesHeld(s), held) << "changed since the look before";

            looks(1);
            EXPECT_EQ(file.namesHeld(s), "TheirA;TheirB;");
            EXPECT_EQ(bytesOf(target), file.theirs);
            EXPECT_TRUE(s.setAsideFiles().empty());
            EXPECT_TRUE(copiesOf(file.path).empty());
            EXPECT_EQ(clock->pendingTimers(), 0u) << "nothing more to look at";
        }
    }
}

// A change the user makes while another program still writes the file waits until the file stays
// as it is (a look in the stored format): it is then kept whole in a copy, and the change goes in.
// Meanwhile the store says why the change waits and names no copy. The change waits at most as long
// as a file in no stored format waits before it is set aside, and not past the quit, so it is never
// lost; what was written by then is kept.
TEST_F(RouterStoreSlowWritersTest, AChangeWaitsForAnotherProgramStillWritingTheFile)
{
    enum class End { finishes, waitsTooLong, quit };
    struct Case {
        const char* name;
        bool linked; // into a folder that is there without the file, else the file at its name
        size_t firstBytes; // written before the change
        int pausedLooks; // then the writer pauses, still holding the file
        End end;
    };
    const int longest = RouterStore::looksBeforeSettingAside;
    const Case cases[] = {
        { "made behind the link, kept empty", true, 0, 2, End::finishes },
        { "made behind the link, 40 bytes first", true, 40, 2, End::finishes },
        { "rewritten in place at its name, kept empty", false, 0, 2, End::finishes },
        { "rewritten in place at its name, 40 bytes first", false, 40, 2, End::finishes },
        { "paused for longer than a change waits", true, 40, longest - 1, End::waitsTooLong },
        { "still writing at the quit", false, 40, 1, End::quit },
    };
    for (const auto& file : stateFiles()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(file.name + ", " + c.name);
            const fs::path target = laidOut(file, c.linked);
            if (!c.linked)
                ASSERT_TRUE(FileContents::write(target, file.ours));
            auto& s = fakeStore();
            Writer writer(target, file.theirs);
            writer.upToBytes(c.firstBytes);
            file.change(s);
            for (int look = 0; look <= c.pausedLooks; ++look) {
                EXPECT_EQ(s.failedWrites(), (std::map<fs::path, int> { { file.path, EBUSY } }));
                EXPECT_TRUE(s.awaitsOutsideWriter(file.path));
                EXPECT_EQ(bytesOf(target), writer.soFar());
                EXPECT_TRUE(s.keptOutsideWrites().empty());
                EXPECT_TRUE(copiesOf(file.path).empty());
                if (look < c.pausedLooks)
                    looks(1);
            }

            std::string kept = file.theirs;
            if (c.end == End::finishes) {
                writer.upTo(1.0);
                writer.close();
                looks(1);
                EXPECT_TRUE(copiesOf(file.path).empty()) << "changed since the look before";
                looks(1);
            } else {
                kept = writer.soFar();
                if (c.end == End::quit)
                    s.applicationWillTerminate();
                else
                    looks(1);
            }
            EXPECT_TRUE(s.failedWrites().empty());
            EXPECT_FALSE(s.awaitsOutsideWriter(file.path));
            EXPECT_EQ(file.namesIn(target), file.namesHeld(s));
            const auto copies = copiesOf(file.path);
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(bytesOf(copies[0]), kept);
            EXPECT_EQ(s.keptOutsideWrites(), (std::map<fs::path, fs::path> { { file.path, copies[0] } }));
            EXPECT_NE(logText().find(
                          file.name + " holds what another program may still be writing; the change waits"),
                std::string::npos)
                << logText();
        }
    }
}

// A file in no stored format that arrived behind a link is set aside once it stayed so for half a
// minute, but left in place: a writer that paused half-way and then writes the rest writes it into
// the file, which the user's next change keeps whole in a copy of its own.
TEST_F(RouterStoreSlowWritersTest, AWriterThatResumesAfterItsFileWasSetAsideKeepsItsBytes)
{
    for (const auto& file : stateFiles()) {
        SCOPED_TRACE(file.name);
        const fs::path target = laidOut(file, true);
        auto& s = fakeStore();
        const std::string held = file.namesHeld(s);
        Writer writer(target, file.theirs);
        writer.upTo(0.5);
        looks(RouterStore::looksBeforeSettingAside + 1);
        const auto half = copiesOf(file.path);
        ASSERT_EQ(half.size(), 1u);
        EXPECT_EQ(bytesOf(half[0]), writer.soFar());
        EXPECT_EQ(s.setAsideFiles(), (std::map<fs::path, fs::path> { { file.path, half[0] } }));
        EXPECT_EQ(file.namesHeld(s), held);

        writer.upTo(1.0);
        writer.close();
        EXPECT_EQ(bytesOf(target), file.theirs);
        file.change(s);
        looks(1);
        EXPECT_EQ(file.namesIn(target), file.namesHeld(s));
        ASSERT_TRUE(s.keptOutsideWrites().contains(file.path));
        const fs::path whole = s.keptOutsideWrites().at(file.path);
        EXPECT_NE(whole, half[0]);
        EXPECT_EQ(bytesOf(whole), file.theirs);
        EXPECT_EQ(bytesOf(half[0]), file.theirs.substr(0, file.theirs.size() / 2));
    }
}
