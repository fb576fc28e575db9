// The workspace through the desktop: web pages open in the user's browser and folders in the file
// browser. Installed only when the program is started for real; tests and screenshot runs keep the
// recording stand-in (TAVRINE_RECORDING_WORKSPACE=1).
//
// A file is never launched: opening or revealing one shows its folder. The driver installation
// script of the other platform, for one, must not run here, and settings panes of the other
// platform have no counterpart, so URLs other than web pages are not handed on.
#pragma once

#include "Platform/Workspace.h"

class DesktopWorkspace : public Workspace {
public:
    bool openURL(const std::string& url) override;
    bool openFile(const std::filesystem::path& path) override;
    bool revealFile(const std::filesystem::path& path) override;

    // Whether the URL is a web page this workspace hands on.
    static bool isWebPage(const std::string& url);
    // The folder the desktop is asked to show for a path.
    static std::filesystem::path folderShown(const std::filesystem::path& path);
    // Whether the process was told to keep the recording workspace.
    static bool keepRecordingStandIn();
};
