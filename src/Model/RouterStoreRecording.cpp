// Recording what a mixer-mode device delivers into WAV files under "Music/Tavrine", and showing
// them in the file browser.
#include "Model/RouterStore.h"

#include "Audio/AppPaths.h"
#include "Audio/CA.h"
#include "Audio/DeviceEngine.h"
#include "Platform/ErrorText.h"
#include "Platform/Workspace.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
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

// "00:10": how long a file plays, in whole seconds, as the header counts a recording.
std::string playingTime(double seconds)
{
    const auto whole = static_cast<long long>(std::max(0.0, seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", whole / 60, whole % 60);
    return text;
}

std::filesystem::path recordingsPath()
{
    return AppPaths::home() / "Music" / "Tavrine";
}

// Makes the folder and those above it; the error of the step that failed.
std::error_code makeFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return error;
}

// Why a device whose engine does not run cannot be recorded: it would deliver nothing.
std::string notRunning(DeviceStatus::Kind status, bool enabled)
{
    switch (status) {
    case DeviceStatus::Kind::error:
        return "设备出错，恢复运行后才能录音";
    case DeviceStatus::Kind::starting:
        return "设备正在启动，启动完成后才能录音";
    default:
        return enabled ? "设备没有运行，启动后才能录音" : "设备已关闭，打开后才能录音";
    }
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
    const auto folder = recordingsPath();
    makeFolder(folder); // a start reports what failed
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
    const auto cfg = config(id);
    if (!cfg || (engine(id) && !mixer)) {
        setRecordingMessage(Message("需要混音模式才能录音"));
        return;
    }
    // A switched-off device keeps its stopped engine: a start there would only make an empty file.
    const auto status = statuses_.find(id);
    const auto kind = status == statuses_.end() ? DeviceStatus::Kind::off : status->second.kind();
    if (!mixer || !mixer->isRunning() || kind != DeviceStatus::Kind::running) {
        setRecordingMessage(Message(notRunning(kind, cfg->enabled)));
        return;
    }
    const auto folder = recordingsPath();
    // Without its folder the file could only fail as missing; the folder's own cause is the one
    // the user can act on.
    if (const auto error = makeFolder(folder)) {
        setRecordingMessage(Message("录音失败：没能创建录音文件夹 ")
                                .addName(folder.string())
                                .add("（" + ErrorText::cause(error.value()) + "）"));
        return;
    }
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
        } catch (const std::exception& error) {
            const auto code = ErrorText::errnoOf(error);
            if (code == EEXIST && attempt < maxNamesPerSecond)
                continue;
            // The interface speaks Chinese; the system's own text for the cause is English.
            setRecordingMessage(code ? Message("录音失败：没能创建录音文件 ")
                                           .addName(name)
                                           .add("（" + ErrorText::cause(*code) + "）")
                                     : Message(std::string("录音失败：") + error.what()));
            return;
        }
    }
    publish(recording_, true, &RouterStore::recordingChanged);
    publish(recordingStartedAt_, std::optional(startedAt), &RouterStore::recordingStartedAtChanged);
    setRecordingMessage(Message("录音中 → ").addName(name));
}

void RouterStore::endRecordingOf(const Uuid& id)
{
    // Whatever ends a recording (a stop request, a restart, a heal, a stop) finishes its file
    // and reports it, so no recording ends unseen.
    auto* mixer = mixerEngine(id);
    if (!mixer || !mixer->hasRecorder())
        return;
    if (auto file = mixer->stopRecording()) {
        publish(lastRecordingURL_, std::optional(file->url), &RouterStore::lastRecordingURLChanged);
        const std::string name = file->url.filename().string();
        if (file->failure == 0)
            setRecordingMessage(Message("已保存 ").addName(name));
        else
            setRecordingMessage(Message("录音被截断：" + ErrorText::cause(file->failure) + "，")
                                    .addName(name)
                                    .add(" 只有 " + playingTime(file->seconds)));
    }
    publish(recording_, false, &RouterStore::recordingChanged);
    publish(recordingStartedAt_, std::optional<Date>(), &RouterStore::recordingStartedAtChanged);
}

void RouterStore::endCutRecordings()
{
    // The ids are taken first: ending a recording publishes, and a view may then edit devices.
    std::vector<Uuid> cut;
    for (const auto& [id, engine] : engines_)
        if (const auto* mixer = mixerEngine(id); mixer && mixer->recordingFailure() != 0)
            cut.push_back(id);
    for (const auto& id : cut)
        endRecordingOf(id);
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
