/*
 * Implements the workspace through QDesktopServices. openURL passes on only absolute http or https
 * URLs with a host, as isWebPage checks. openFile and revealFile both open the folder that
 * folderShown picks, never the file itself.
 */
#include "App/DesktopWorkspace.h"

#include <QDesktopServices>
#include <QUrl>

#include <cstdlib>
#include <cstring>

namespace {

bool openFolder(const std::filesystem::path& folder)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
}

}

bool DesktopWorkspace::isWebPage(const std::string& url)
{
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    // StrictMode makes a malformed URL invalid instead of repairing it, so it fails the check.
    return isAbsoluteURL(url) && parsed.isValid() && (parsed.scheme() == "https" || parsed.scheme() == "http")
        && !parsed.host().isEmpty();
}

std::filesystem::path DesktopWorkspace::folderShown(const std::filesystem::path& path)
{
    std::error_code error;
    // A path that is not a folder, or cannot be examined, gives its parent: for /a/b/take.wav the
    // folder /a/b is shown.
    if (std::filesystem::is_directory(path, error))
        return path;
    return path.parent_path();
}

bool DesktopWorkspace::keepRecordingStandIn()
{
    const char* value = std::getenv("TAVRINE_RECORDING_WORKSPACE");
    return value && std::strcmp(value, "1") == 0;
}

bool DesktopWorkspace::openURL(const std::string& url)
{
    if (!isWebPage(url))
        return false;
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

bool DesktopWorkspace::openFile(const std::filesystem::path& path)
{
    return openFolder(folderShown(path));
}

bool DesktopWorkspace::revealFile(const std::filesystem::path& path)
{
    return openFolder(folderShown(path));
}
