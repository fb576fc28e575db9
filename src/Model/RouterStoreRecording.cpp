// Recording what a mixer-mode device delivers into WAV files under "Music/Tavrine", and showing
// them in the file browser.
#include "Model/RouterStore.h"

#include "Audio/AppPaths.h"
#include "Audio/CA.h"
#include "Audio/DeviceEngine.h"
#include "Platform/Workspace.h"

#include <ctime>
#include <system_error>

namespace {

constexpr double fallbackRate = 48000;
// Names tried for recordings started within the same second before giving up.
constexpr int maxNamesPerSecond = 1000;

// "20260301T090507": the start time in UTC, without separators.
std::string timeStamp(Date date)
{
    const auto seconds = std::chrono::floor<std::chrono::seconds>(ReferenceClock::to_sys(date));
    const std::time_t time = seconds.time_since_epoch().count();
    std::tm utc {};
    gmtime_r(&time, &utc);
    char text[32];
    return std::string(text, std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &utc));
}

// The first recording of a second takes the plain name, later ones "-2", "-3", ...
std::string fileName(const std::string& stamp, int attempt)
{
    return "Tavrine " + stamp + (attempt > 1 ? "-" + std::to_string(attempt) : "") + ".wav";
}

// The rate of the device applications see; 48000 when it cannot be read.
double deviceRate(ObjectID aggregate)
{
    if (aggregate == 0)
        return fallbackRate;
    const auto stream = CA::firstStream(aggregate, Scope::output);
    const auto format = stream ? CA::streamFormat(*stream) : std::nullopt;
    return format && format->sampleRate > 0 ? format->sampleRate : fallbackRate;
}

}

std::filesystem::path RouterStore::recordingsFolder() const
{
    const auto folder = AppPaths::home() / "Music" / "Tavrine";
    std::error_code ignored; // a start that then cannot create its file reports it
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

void RouterStore::toggleRecording(const Uuid& id)
{
    if (recording_) {
        // One recording runs at a time and a stop request ends it, whichever device it runs on.
        // The ids are taken first: the signals of a saved recording may let a view edit devices.
        std::vector<Uuid> ids;
        for (const auto& [each, engine] : engines_)
            ids.push_back(each);
        for (const auto& each : ids)
            endRecordingOf(each);
        publish(recording_, false, &RouterStore::recordingChanged);
        publish(recordingStartedAt_, std::optional<Date>(), &RouterStore::recordingStartedAtChanged);
        return;
    }

    auto* mixer = mixerEngine(id);
    if (!mixer) {
        setRecordingMessage("需要混音模式才能录音");
        return;
    }
    const auto folder = recordingsFolder();
    const Date startedAt = clock_->date();
    const std::string stamp = timeStamp(startedAt);
    const auto runtime = runtimes_.find(id);
    const double rate = deviceRate(runtime == runtimes_.end() ? 0 : runtime->second.aggregateID);

    // The file is created only where none exists, so an earlier recording is never replaced.
    std::string name;
    for (int attempt = 1;; ++attempt) {
        name = fileName(stamp, attempt);
        try {
            mixer->startRecording(folder / name, rate, WavWriter::Existing::refuse);
            break;
        } catch (const std::system_error& error) {
            if (error.code() == std::errc::file_exists && attempt < maxNamesPerSecond)
                continue;
            setRecordingMessage(std::string("录音失败：") + error.what());
            return;
        } catch (const std::exception& error) {
            setRecordingMessage(std::string("录音失败：") + error.what());
            return;
        }
    }
    publish(recording_, true, &RouterStore::recordingChanged);
    publish(recordingStartedAt_, std::optional(startedAt), &RouterStore::recordingStartedAtChanged);
    setRecordingMessage("录音中 → " + name);
}

void RouterStore::endRecordingOf(const Uuid& id)
{
    // Whatever ends a recording (a stop request, a restart, a heal, a stop) finishes its file
    // and reports it, so no recording ends unseen.
    auto* mixer = mixerEngine(id);
    if (!mixer || !mixer->hasRecorder())
        return;
    if (auto file = mixer->stopRecording()) {
        publish(lastRecordingURL_, std::optional(*file), &RouterStore::lastRecordingURLChanged);
        setRecordingMessage("已保存 " + file->filename().string());
    }
    publish(recording_, false, &RouterStore::recordingChanged);
    publish(recordingStartedAt_, std::optional<Date>(), &RouterStore::recordingStartedAtChanged);
}

void RouterStore::revealRecordings()
{
    std::error_code ignored;
    if (lastRecordingURL_ && std::filesystem::exists(*lastRecordingURL_, ignored)) {
        workspace().revealFile(*lastRecordingURL_);
        return;
    }
    workspace().openFile(recordingsFolder());
}
