/*
 * Holds the process-wide Workspace in a slot and supplies a RecordingWorkspace when none is
 * installed. Each RecordingWorkspace request is appended under its mutex and reported as handed
 * on. isAbsoluteURL checks only scheme syntax and forbidden characters.
 */
#include "Platform/Workspace.h"

#include "Platform/ServiceSlot.h"

#include <cctype>

namespace {
ServiceSlot<Workspace> workspaceSlot;
}

// Always true: recording cannot fail.
bool RecordingWorkspace::openURL(const std::string& url)
{
    std::lock_guard lock(mutex_);
    opened_.push_back(url);
    return true;
}

bool RecordingWorkspace::openFile(const std::filesystem::path& path)
{
    std::lock_guard lock(mutex_);
    openedFiles_.push_back(path);
    return true;
}

bool RecordingWorkspace::revealFile(const std::filesystem::path& path)
{
    std::lock_guard lock(mutex_);
    revealed_.push_back(path);
    return true;
}

std::vector<std::string> RecordingWorkspace::openedURLs() const
{
    std::lock_guard lock(mutex_);
    return opened_;
}

std::vector<std::filesystem::path> RecordingWorkspace::openedFiles() const
{
    std::lock_guard lock(mutex_);
    return openedFiles_;
}

std::vector<std::filesystem::path> RecordingWorkspace::revealedFiles() const
{
    std::lock_guard lock(mutex_);
    return revealed_;
}

Workspace& workspace()
{
    // The factory supplies the RecordingWorkspace only while no workspace has been installed.
    return workspaceSlot.getOrInstall([] { return std::make_shared<RecordingWorkspace>(); });
}

void installWorkspace(std::shared_ptr<Workspace> newWorkspace)
{
    workspaceSlot.install(std::move(newWorkspace));
}

bool isAbsoluteURL(const std::string& text)
{
    // "mailto:a@b" passes, ":x" fails (empty scheme), "1a:x" fails (digit first), and text without
    // a colon fails.
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        const unsigned char c = text[i];
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    for (size_t i = colon + 1; i < text.size(); ++i) {
        const unsigned char c = text[i];
        // The rest may be empty, so "about:" passes; spaces, control characters and DEL fail it.
        if (c <= ' ' || c == 0x7f)
            return false;
    }
    return true;
}
