// The modal file panels: asking the user where to save a file and which file to open. The stand-in
// installed by default answers every panel as cancelled; the program installs real dialogs with its
// window, and tests install scripted answers.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The kinds of file a panel may offer; JSON is the only one so far.
enum class FileType { json };

// The place named as a file of that type: its suffix (".json") added unless the name ends in it,
// in any letter case. A panel limited to one type names its files so.
std::filesystem::path withTypeSuffix(const std::filesystem::path& place, FileType type);

struct SavePanelRequest {
    std::string suggestedName;
    FileType allowedType = FileType::json;

    bool operator==(const SavePanelRequest&) const = default;
};

// Always for exactly one file.
struct OpenPanelRequest {
    FileType allowedType = FileType::json;

    bool operator==(const OpenPanelRequest&) const = default;
};

class FilePanels {
public:
    virtual ~FilePanels() = default;
    // Block until the user has answered; nothing when the panel was cancelled or gave no place.
    virtual std::optional<std::filesystem::path> runSavePanel(const SavePanelRequest& request) = 0;
    virtual std::optional<std::filesystem::path> runOpenPanel(const OpenPanelRequest& request) = 0;
};

// What the process has before a host installs real panels: every panel is cancelled.
class CancellingFilePanels : public FilePanels {
public:
    std::optional<std::filesystem::path> runSavePanel(const SavePanelRequest&) override;
    std::optional<std::filesystem::path> runOpenPanel(const OpenPanelRequest&) override;
};

// Answers with queued places, one per panel in order, and cancels once its queue of that kind is
// empty. Records every request.
class ScriptedFilePanels : public FilePanels {
public:
    // nullopt queues a cancel.
    void answerSave(std::optional<std::filesystem::path> place);
    void answerOpen(std::optional<std::filesystem::path> place);

    std::optional<std::filesystem::path> runSavePanel(const SavePanelRequest& request) override;
    std::optional<std::filesystem::path> runOpenPanel(const OpenPanelRequest& request) override;

    std::vector<SavePanelRequest> saveRequests() const;
    std::vector<OpenPanelRequest> openRequests() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::optional<std::filesystem::path>> saveAnswers_;
    std::deque<std::optional<std::filesystem::path>> openAnswers_;
    std::vector<SavePanelRequest> saveRequests_;
    std::vector<OpenPanelRequest> openRequests_;
};

// The process's current panels; CancellingFilePanels until the host installs its own.
FilePanels& filePanels();
void installFilePanels(std::shared_ptr<FilePanels> panels);
