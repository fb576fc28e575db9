// The store's state files: reading config.json and scenes.json at start, keeping a file that
// cannot be read, writing each file in one step without losing what others wrote there, retrying
// writes that failed, and the failures the window shows.
#include "Model/RouterStore.h"

#include "Audio/AudioSystem.h"
#include "Audio/Log.h"
#include "Audio/SinkInstaller.h"
#include "Model/FileContents.h"
#include "Model/ModelFiles.h"
#include "Model/ModelJson.h"
#include "Model/RepeatedIds.h"
#include "Model/UnreadableFile.h"
#include "Platform/AtomicFile.h"
#include "Platform/ErrorText.h"
#include "Platform/FileStamp.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// What a read saw of a state file that is there, for the first write to compare with: its bytes.
// A file that could not be read is never written, so it is left out.
template <typename Item>
void noteRead(std::map<std::filesystem::path, std::optional<std::string>>& seen,
    const std::filesystem::path& file, const ModelFiles::Loaded<Item>& loaded)
{
    if (loaded.status != ModelFiles::Loaded<Item>::Status::unreadable)
        seen[file] = loaded.bytes;
}

// Whether another program's file that stayed as it is for that many looks in a row is whole as its
// writer means it: a look in the stored format, or a writer that paused half-way is let finish.
bool stayedWhole(int unchangedLooks, bool inStoredFormat)
{
    return (unchangedLooks >= 1 && inStoredFormat) || unchangedLooks >= RouterStore::looksBeforeSettingAside;
}

}

void RouterStore::load()
{
    auto loaded = ModelFiles::loadConfigs(configURL_);
    if (loaded.status == ModelFiles::Loaded<VirtualDeviceConfig>::Status::missing)
        noteMissing(configURL_);
    else
        takeConfigs(std::move(loaded));
}

void RouterStore::takeConfigs(ModelFiles::Loaded<VirtualDeviceConfig> loaded)
{
    noteRead(seenBytes_, configURL_, loaded);
    if (!loaded.ok()) {
        configWriteBlocked_ = !keepUnreadable(configURL_, loaded.error);
        return;
    }

    // Every config is addressed by its id, and every pair and monitor within one by its own.
    RepeatedIds::renewDevices(loaded.items);

    // A clock device with inputs drifts against its own input; prefer a device that only plays.
    // Devices of the program's own (left by an earlier run or version) are none to move from or to.
    const auto fresh = AudioSystem::foreignDevices(AudioSystem::devices());
    const auto outputOnly = std::ranges::find_if(
        fresh, [](const AudioDeviceInfo& d) { return d.outputChannels > 0 && d.inputChannels == 0; });
    for (auto& config : loaded.items) {
        const auto clock = std::ranges::find_if(
            fresh, [&](const AudioDeviceInfo& d) { return d.uid == config.clockDeviceUID; });
        if (clock != fresh.end() && clock->inputChannels > 0 && outputOnly != fresh.end())
            config.clockDeviceUID = outputOnly->uid;
    }

    setConfigs(std::move(loaded.items));
    setSelectedID(configs_.empty() ? std::nullopt : std::optional<Uuid>(configs_.front().id));
    persist();
}

void RouterStore::removeUnfinishedWrites()
{
    // A process killed between writing and renaming leaves its temporary file; only one copy of
    // the program runs, so none of them is being written now.
    size_t removed = AtomicFile::removeLeftovers(appSupport_ / SinkInstaller::terminalScriptName);
    for (const std::string name : { ModelFiles::configFileName, ModelFiles::scenesFileName }) {
        removed += AtomicFile::removeLeftovers(appSupport_ / name);
        // The copies kept of it, named by the time they were made.
        removed += AtomicFile::removeLeftoversOfNamesStarting(appSupport_, name + UnreadableFile::copyInfix);
    }
    if (removed > 0)
        Log::write("removed " + std::to_string(removed) + " unfinished temporary files");
}

bool RouterStore::keepUnreadable(const std::filesystem::path& file, int error)
{
    const std::string name = file.filename().string();
    if (error != 0) {
        // Unread bytes cannot be copied; and a folder or a loop of links holds no state to keep.
        Log::write(name + " cannot be read (" + std::strerror(error) + "); it will not be written");
    } else if (const auto kept = keepCopy_(file); kept.copy) {
        Log::write(name + " unreadable, kept a copy as " + kept.copy->filename().string());
        // Saved again from now on, but what the file held is gone from this run: the user is told.
        auto setAside = setAsideFiles_;
        setAside[file] = *kept.copy;
        publish(setAsideFiles_, std::move(setAside), &RouterStore::setAsideFilesChanged);
        return true;
    } else {
        Log::write(name + " unreadable and no copy could be kept; it will not be written");
    }
    auto unsaved = unsavedFiles_;
    unsaved[file] = error;
    publish(unsavedFiles_, std::move(unsaved), &RouterStore::unsavedFilesChanged);
    return false;
}

void RouterStore::acknowledgeUnsavedFiles()
{
    publish(unsavedFiles_, {}, &RouterStore::unsavedFilesChanged);
    publish(setAsideFiles_, {}, &RouterStore::setAsideFilesChanged);
    publish(keptOutsideWrites_, {}, &RouterStore::keptOutsideWritesChanged);
    // The failed writes stay: their changes are still held back and written once they can be.
    publish(dismissedWrites_, failedWrites_, &RouterStore::failedWritesChanged);
}

void RouterStore::loadPresets()
{
    const auto file = appSupport_ / ModelFiles::scenesFileName;
    auto loaded = ModelFiles::loadPresets(file);
    if (loaded.status == ModelFiles::Loaded<Preset>::Status::missing)
        noteMissing(file);
    else if (!takePresets(std::move(loaded)))
        // Once the copy holds what the file did, the file is written afresh, so that it is told
        // once; a file without a copy stays blocked and is not written.
        persistPresets();
}

bool RouterStore::takePresets(ModelFiles::Loaded<Preset> loaded)
{
    const auto file = appSupport_ / ModelFiles::scenesFileName;
    noteRead(seenBytes_, file, loaded);
    if (!loaded.ok()) {
        scenesWriteBlocked_ = !keepUnreadable(file, loaded.error);
        return false;
    }
    // Scenes are deleted by id: two under one id (a hand-edited file) would go together.
    const bool renewed = RepeatedIds::renewScenes(loaded.items);
    setPresets(std::move(loaded.items));
    if (renewed)
        persistPresets();
    return true;
}

void RouterStore::readAppearedFile(const std::filesystem::path& file)
{
    // A writer may have made the file and not filled it yet (a copy, an editor saving in place, a
    // network folder): what it holds is read once it holds bytes and stayed as it was since the
    // look before, so that neither an empty nor a half-written file is taken for the user's.
    const int unchanged = looksUnchanged(file);
    if (unchanged < 1 || lookedAt_.at(file).stamp.size == 0)
        return;
    const auto readWhole = [&](auto status) {
        using Status = decltype(status);
        // Written to while it was read, what was read is not what the writer means: looked at
        // again. A file in no stored format may be one whose writer paused half-way and still
        // holds it open: it is set aside only once it stayed so for longer.
        if (status == Status::missing || FileStamp::of(file) != lookedAt_.at(file).stamp
            || !stayedWhole(unchanged, status != Status::undecodable))
            return false;
        if (file == configURL_) {
            // A name being typed is a change of the user's: finished now, it is written and what
            // arrived is kept aside instead of read.
            emit aboutToReadArrivedDevices();
            if (!unwrittenLinks_.contains(file))
                return false;
        }
        unwrittenLinks_.erase(file);
        lookedAt_.erase(file);
        Log::write(file.filename().string() + " appeared behind its link; read it");
        return true;
    };
    // A file in no stored format is kept aside but not written afresh: should its writer resume,
    // what it writes stays in the file, which the next change keeps aside in turn.
    if (file == configURL_) {
        auto loaded = ModelFiles::loadConfigs(file);
        if (!readWhole(loaded.status))
            return;
        if (!loaded.ok()) {
            takeConfigs(std::move(loaded));
            return;
        }
        if (loaded.items.empty()) {
            // As at start, a file without devices is written with the device the start made.
            noteRead(seenBytes_, file, loaded);
            persist();
            return;
        }
        // The user's devices take the place of the one the start made.
        stopAll();
        takeConfigs(std::move(loaded));
        if (levelTimer_ && autostarts())
            applyAll();
        return;
    }
    auto loaded = ModelFiles::loadPresets(file);
    if (readWhole(loaded.status))
        takePresets(std::move(loaded));
}

int RouterStore::looksUnchanged(const std::filesystem::path& file)
{
    const auto now = FileStamp::of(file);
    if (!now) {
        lookedAt_.erase(file);
        return 0;
    }
    const auto before = lookedAt_.find(file);
    const int unchanged = before != lookedAt_.end() && before->second.stamp == *now
        ? before->second.unchangedLooks + 1
        : 0;
    lookedAt_[file] = { *now, unchanged };
    return unchanged;
}

void RouterStore::noteMissing(const std::filesystem::path& file)
{
    // The first write finds nothing of anyone's there to keep, unless something arrived since.
    seenBytes_[file] = std::nullopt;
    // A link whose file is not there (yet) is not written while nothing of the user's is held back
    // for it (the first device is the start's own): what arrives there meanwhile (a sync's first
    // round, a disk mounted late) is read, not replaced or hidden under a mount.
    std::error_code ec;
    if (!std::filesystem::is_symlink(file, ec))
        return;
    unwrittenLinks_.insert(file);
    // A link into a folder that is not there (yet) would fail the first change: the user is told
    // now; a folder that is there is no failure.
    if (const int error = AtomicFile::resolve(file).error) {
        Log::write(file.filename().string() + " leads nowhere (" + std::strerror(error) + ")");
        auto failed = failedWrites_;
        failed[file] = error;
        publish(failedWrites_, std::move(failed), &RouterStore::failedWritesChanged);
    }
    // Looked behind until a file is there, and the strip goes once the link leads somewhere.
    scheduleRetry();
}

void RouterStore::persist()
{
    if (!configWriteBlocked_)
        saveStateFile(configURL_, ModelJson::encodeConfigs(configs_));
}

std::optional<std::string> RouterStore::persistPresets()
{
    const auto file = appSupport_ / ModelFiles::scenesFileName;
    if (scenesWriteBlocked_)
        return file.filename().string() + " 读不出来，为免覆盖原文件没有写入";
    const auto error = saveStateFile(file, ModelJson::encodePresets(presets_));
    if (error && awaitedWriters_.contains(file))
        return file.filename().string() + " 里有程序外写入的内容，可能还在写入；等它写完再保存";
    if (error && unkeptOutsideWrites_.contains(file))
        return file.filename().string() + " 里有程序外写入的内容，没能另存一份";
    if (error)
        return ErrorText::cause(*error);
    // Held-back changes have reached the file: a message that says they did not is wrong now.
    if (presetMessageNotSaved_)
        setPresetMessage(std::nullopt);
    return std::nullopt;
}

std::optional<int> RouterStore::saveStateFile(
    const std::filesystem::path& file, const std::optional<std::string>& text)
{
    unwrittenLinks_.erase(file);
    const bool unkeptBefore = unkeptOutsideWrites_.erase(file) > 0;
    const bool awaitedBefore = awaitedWriters_.contains(file);
    int error = 0;
    const auto write = [&] {
        if (text) {
            error = keepOutsideWrite(file, *text);
            if (error != 0)
                return false;
        }
        return ModelFiles::save(file, text, &error);
    };
    bool saved = write();
    if (!saved && error == ENOENT && !std::filesystem::exists(appSupport_)) {
        std::error_code made;
        std::filesystem::create_directories(appSupport_, made);
        saved = !made && write();
        if (made)
            error = made.value();
    }
    const bool unkept = unkeptOutsideWrites_.contains(file);
    const bool awaited = awaitedWriters_.contains(file);
    auto failed = failedWrites_;
    if (saved) {
        seenBytes_[file] = *text;
        lookedAt_.erase(file);
        failed.erase(file);
        // A later failure of the file is news again.
        dismissedWrites_.erase(file);
    } else {
        const auto before = failedWrites_.find(file);
        const std::string name = file.filename().string();
        if (awaited) {
            if (!awaitedBefore)
                Log::write(name + " holds what another program may still be writing; the change waits");
        } else if (before == failedWrites_.end() || before->second != error || unkept != unkeptBefore) {
            Log::write(unkept ? name + " was written outside the program and no copy could be kept ("
                        + std::strerror(error) + "); not written"
                              : name + " not written: " + std::strerror(error));
        }
        failed[file] = error;
    }
    if (!publish(failedWrites_, std::move(failed), &RouterStore::failedWritesChanged)
        && (unkept != unkeptBefore || awaited != awaitedBefore))
        emit failedWritesChanged();
    scheduleRetry();
    if (saved)
        return std::nullopt;
    return error;
}

int RouterStore::keepOutsideWrite(const std::filesystem::path& file, const std::string& text)
{
    const auto now = FileContents::read(file);
    const auto seen = seenBytes_.find(file);
    // A file gone since holds nothing to lose; one that cannot be read cannot be kept.
    if (now.status == FileContents::Status::missing
        || (now.status == FileContents::Status::ok
            && ((seen != seenBytes_.end() && seen->second == now.bytes) || now.bytes == text))) {
        awaitedWriters_.erase(file);
        return 0;
    }
    if (now.status != FileContents::Status::ok)
        return now.error != 0 ? now.error : EIO;
    // Another program, a sync, or a folder mounted behind a link put these bytes there. Replaced
    // while its writer still writes, the file would take the rest of its bytes nowhere.
    if (!outsideWriteSettled(file, now.bytes)) {
        awaitedWriters_.try_emplace(file, 0);
        return EBUSY;
    }
    awaitedWriters_.erase(file);
    // An empty file holds nothing to keep.
    if (now.bytes.empty())
        return 0;
    const auto kept = keepCopy_(file);
    if (!kept.copy) {
        unkeptOutsideWrites_.insert(file);
        return kept.error != 0 ? kept.error : EIO;
    }
    Log::write(file.filename().string() + " was written outside the program, kept a copy as "
        + kept.copy->filename().string());
    // Should the write fail, the file still holds them, and they are kept already.
    seenBytes_[file] = now.bytes;
    auto keptFiles = keptOutsideWrites_;
    keptFiles[file] = *kept.copy;
    publish(keptOutsideWrites_, std::move(keptFiles), &RouterStore::keptOutsideWritesChanged);
    return 0;
}

bool RouterStore::outsideWriteSettled(const std::filesystem::path& file, const std::string& bytes)
{
    if (quitting_)
        return true;
    const auto now = FileStamp::of(file);
    if (!now)
        return false; // gone since it was read: the next look finds what is there
    const auto look = lookedAt_.try_emplace(file, Look { *now, 0 }).first;
    const int unchanged = look->second.stamp == *now ? look->second.unchangedLooks : 0;
    const auto waited = awaitedWriters_.find(file);
    const bool inFormat = file == configURL_ ? ModelJson::decodeConfigs(bytes).has_value()
                                             : ModelJson::decodePresets(bytes).has_value();
    return stayedWhole(unchanged, inFormat)
        || (waited != awaitedWriters_.end() && waited->second >= looksBeforeSettingAside);
}

bool RouterStore::holdsBackChanges(const std::filesystem::path& file) const
{
    return failedWrites_.contains(file) && !unwrittenLinks_.contains(file);
}

bool RouterStore::holdsBackChanges() const
{
    return std::ranges::any_of(
        failedWrites_, [this](const auto& failed) { return holdsBackChanges(failed.first); });
}

void RouterStore::retryFailedWrites()
{
    for (auto& [file, looks] : awaitedWriters_) {
        looksUnchanged(file);
        ++looks;
    }
    lookBehindLinks();
    writeHeldBack();
    scheduleRetry();
}

void RouterStore::lookBehindLinks()
{
    // A link without its file at start holds nothing back: only what is said of it may change, and
    // the file that arrives behind it is read as the start would have read it.
    auto failed = failedWrites_;
    std::vector<std::filesystem::path> leadSomewhere;
    for (const auto& file : unwrittenLinks_) {
        const int error = AtomicFile::resolve(file).error;
        const auto listed = failed.find(file);
        if (error) {
            if (listed != failed.end())
                listed->second = error;
            continue;
        }
        if (listed != failed.end()) {
            Log::write(file.filename().string() + " leads somewhere now");
            failed.erase(listed);
            dismissedWrites_.erase(file);
        }
        leadSomewhere.push_back(file);
    }
    publish(failedWrites_, std::move(failed), &RouterStore::failedWritesChanged);
    for (const auto& file : leadSomewhere)
        readAppearedFile(file);
}

void RouterStore::writeHeldBack()
{
    if (holdsBackChanges(configURL_))
        persist();
    if (holdsBackChanges(appSupport_ / ModelFiles::scenesFileName))
        persistPresets();
}

void RouterStore::scheduleRetry()
{
    // Held-back changes do not wait for the next edit: the files are written again until they
    // can be. A link without its file is looked behind until a file is there.
    if (failedWrites_.empty() && unwrittenLinks_.empty())
        writeRetry_.reset();
    else if (!writeRetry_)
        writeRetry_ = clock_->repeat(writeRetryInterval, [this] { retryFailedWrites(); });
}
