// The desktop workspace: opening URLs (settings panes, web pages), files and folders in whatever
// the desktop uses, and showing a file in the file browser. The stand-in installed by default
// launches nothing and only keeps the requests.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Workspace {
public:
    virtual ~Workspace() = default;
    // Whether the request was handed on.
    virtual bool openURL(const std::string& url) = 0;
    // Opens a file or folder with the desktop's handler for it (a folder: the file browser).
    virtual bool openFile(const std::filesystem::path& path) = 0;
    // Shows the file's folder in the file browser with the file selected.
    virtual bool revealFile(const std::filesystem::path& path) = 0;
};

// Records every request and opens nothing.
class RecordingWorkspace : public Workspace {
public:
    bool openURL(const std::string& url) override;
    bool openFile(const std::filesystem::path& path) override;
    bool revealFile(const std::filesystem::path& path) override;
    std::vector<std::string> openedURLs() const;
    std::vector<std::filesystem::path> openedFiles() const;
    std::vector<std::filesystem::path> revealedFiles() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> opened_;
    std::vector<std::filesystem::path> openedFiles_;
    std::vector<std::filesystem::path> revealed_;
};

// The process's current workspace; a RecordingWorkspace until the host installs its own.
Workspace& workspace();
void installWorkspace(std::shared_ptr<Workspace> workspace);

// Whether the text parses as an absolute URL: a scheme (a letter, then letters, digits, "+", "-"
// or "."), ":" and a rest without blanks or control characters.
bool isAbsoluteURL(const std::string& text);
