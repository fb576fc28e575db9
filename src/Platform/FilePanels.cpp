/*
 * Keeps the process-wide FilePanels in a ServiceSlot and falls back to cancelling panels when none
 * are installed. It also provides a version that cancels every panel and a scripted one for tests.
 * The scripted panels keep a queue of answers and a log of requests for each kind, all under one
 * mutex. That way answers can be queued on one thread while panels run on another.
 */
#include "Platform/FilePanels.h"

#include "Platform/ServiceSlot.h"

#include <algorithm>
#include <cctype>

namespace {

ServiceSlot<FilePanels> filePanelsSlot;

// Pops the oldest queued answer. An empty queue answers as a cancel, the same as a queued nullopt.
// The caller holds the mutex.
std::optional<std::filesystem::path> nextAnswer(std::deque<std::optional<std::filesystem::path>>& answers)
{
    if (answers.empty())
        return std::nullopt;
    auto answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

}

std::filesystem::path withTypeSuffix(const std::filesystem::path& place, FileType type)
{
    std::string suffix;
    switch (type) {
    case FileType::json:
        suffix = ".json";
        break;
    }
    const std::string name = place.filename().string();
    // Compares from the end of the name with reverse iterators, folding letter case byte by byte.
    // A name shorter than the suffix counts as untyped. Example: data.JSON is kept, and data.jso
    // becomes data.jso.json.
    const bool typed = name.size() >= suffix.size()
        && std::equal(suffix.rbegin(), suffix.rend(), name.rbegin(),
            [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
    if (typed)
        return place;
    // += appends to the last name itself rather than adding a new path element.
    auto named = place;
    named += suffix;
    return named;
}

std::optional<std::filesystem::path> CancellingFilePanels::runSavePanel(const SavePanelRequest&)
{
    return std::nullopt;
}

std::optional<std::filesystem::path> CancellingFilePanels::runOpenPanel(const OpenPanelRequest&)
{
    return std::nullopt;
}

void ScriptedFilePanels::answerSave(std::optional<std::filesystem::path> place)
{
    std::lock_guard lock(mutex_);
    saveAnswers_.push_back(std::move(place));
}

void ScriptedFilePanels::answerOpen(std::optional<std::filesystem::path> place)
{
    std::lock_guard lock(mutex_);
    openAnswers_.push_back(std::move(place));
}

std::optional<std::filesystem::path> ScriptedFilePanels::runSavePanel(const SavePanelRequest& request)
{
    std::lock_guard lock(mutex_);
    // The request is logged before the answer is taken, so a test sees it even when the queue was
    // empty.
    saveRequests_.push_back(request);
    return nextAnswer(saveAnswers_);
}

std::optional<std::filesystem::path> ScriptedFilePanels::runOpenPanel(const OpenPanelRequest& request)
{
    std::lock_guard lock(mutex_);
    openRequests_.push_back(request);
    return nextAnswer(openAnswers_);
}

std::vector<SavePanelRequest> ScriptedFilePanels::saveRequests() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can inspect it while panels keep running.
    return saveRequests_;
}

std::vector<OpenPanelRequest> ScriptedFilePanels::openRequests() const
{
    std::lock_guard lock(mutex_);
    return openRequests_;
}

FilePanels& filePanels()
{
    // Falls back to a CancellingFilePanels when nothing has been installed yet.
    return filePanelsSlot.getOrInstall([] { return std::make_shared<CancellingFilePanels>(); });
}

void installFilePanels(std::shared_ptr<FilePanels> panels)
{
    filePanelsSlot.install(std::move(panels));
}
