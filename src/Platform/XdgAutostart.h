// The login item as a desktop autostart entry: "<name>.desktop" in "$XDG_CONFIG_HOME/autostart"
// (default "~/.config/autostart"). The entry counts as enabled while it runs this program's command
// and is neither hidden nor switched off.
#pragma once

#include "Platform/LoginItemService.h"

#include <filesystem>
#include <string>
#include <vector>

class XdgAutostart : public LoginItemService {
public:
    // This program's executable, under the entry name "tavrine".
    XdgAutostart();
    XdgAutostart(std::string entryName, std::vector<std::string> command);

    LoginItemStatus status() override;
    std::optional<std::string> registerApp() override;
    std::optional<std::string> unregisterApp() override;

    // Where the entry lives now (the environment is read on every call).
    std::filesystem::path entryPath() const;
    // The whole file this service writes.
    std::string entryText() const;

private:
    std::string entryName_;
    std::vector<std::string> command_;
};
