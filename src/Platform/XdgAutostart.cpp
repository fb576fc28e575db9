/*
 * Manages a desktop autostart entry whose path is worked out from the environment on each call.
 * registerApp writes the whole entry in one step, and unregisterApp removes it. status rereads the
 * file and counts it as enabled only if its Exec value equals this command's and neither switch
 * has turned it off.
 */
#include "Platform/XdgAutostart.h"

#include "Platform/AtomicFile.h"
#include "Platform/DesktopEntry.h"
#include "Platform/ErrorText.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

fs::path ownExecutable()
{
    std::error_code error;
    // Reads the link to this process's own executable; if that fails, the bare name is used.
    const auto path = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path("tavrine") : path;
}

std::string failure(const fs::path& path, int error)
{
    // The message is the path followed by the cause text for the error code.
    return path.string() + "：" + ErrorText::cause(error);
}

}

XdgAutostart::XdgAutostart()
    : XdgAutostart("tavrine", { ownExecutable().string() })
{
}

XdgAutostart::XdgAutostart(std::string entryName, std::vector<std::string> command)
    : entryName_(std::move(entryName))
    , command_(std::move(command))
{
}

fs::path XdgAutostart::entryPath() const
{
    // Only an absolute XDG_CONFIG_HOME counts; anything else means the default.
    fs::path config = environment("XDG_CONFIG_HOME");
    // E.g. XDG_CONFIG_HOME="cfg" is relative, so the entry goes under $HOME/.config/autostart. If
    // HOME is unset, the result is the relative ".config".
    if (config.empty() || config.is_relative())
        config = fs::path(environment("HOME")) / ".config";
    return config / "autostart" / (entryName_ + ".desktop");
}

std::string XdgAutostart::entryText() const
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tavrine\n"
           "Exec="
        + DesktopEntry::execValue(command_)
        + "\n"
          "X-GNOME-Autostart-enabled=true\n";
}

LoginItemStatus XdgAutostart::status()
{
    std::ifstream file(entryPath(), std::ios::binary);
    if (!file)
        return LoginItemStatus::notRegistered;
    std::ostringstream text;
    text << file.rdbuf();
    auto keys = DesktopEntry::mainGroup(text.str());
    // Missing keys read as empty strings. An entry whose Exec names a different executable path
    // counts as not registered.
    const bool ours = keys["Exec"] == DesktopEntry::execValue(command_);
    const bool switchedOff = keys["Hidden"] == "true" || keys["X-GNOME-Autostart-enabled"] == "false";
    return ours && !switchedOff ? LoginItemStatus::enabled : LoginItemStatus::notRegistered;
}

std::optional<std::string> XdgAutostart::registerApp()
{
    const fs::path path = entryPath();
    std::error_code error;
    // Existing folders are not an error; parents are created as needed.
    fs::create_directories(path.parent_path(), error);
    if (error)
        return failure(path.parent_path(), error.value());
    // Replaced in one step, so a session starting meanwhile never reads half an entry.
    int code = 0;
    if (!AtomicFile::write(path, entryText(), &code))
        return failure(path, code);
    return std::nullopt;
}

std::optional<std::string> XdgAutostart::unregisterApp()
{
    const fs::path path = entryPath();
    std::error_code error;
    // Removing a missing entry is not an error, so unregistering twice succeeds.
    fs::remove(path, error);
    if (error)
        return failure(path, error.value());
    return std::nullopt;
}
