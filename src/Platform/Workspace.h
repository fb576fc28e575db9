// The desktop workspace: opening URLs (settings panes, web pages) in whatever the desktop uses.
// The stand-in installed by default launches nothing and only keeps the requests.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Workspace {
public:
    virtual ~Workspace() = default;
    // Whether the request was handed on.
    virtual bool openURL(const std::string& url) = 0;
};

// Records every request and opens nothing.
class RecordingWorkspace : public Workspace {
public:
    bool openURL(const std::string& url) override;
    std::vector<std::string> openedURLs() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> opened_;
};

// The process's current workspace; a RecordingWorkspace until the host installs its own.
Workspace& workspace();
void installWorkspace(std::shared_ptr<Workspace> workspace);

// Whether the text parses as an absolute URL: a scheme (a letter, then letters, digits, "+", "-"
// or "."), ":" and a rest without blanks or control characters.
bool isAbsoluteURL(const std::string& text);
