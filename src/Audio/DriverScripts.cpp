/*
 * Builds the script texts for installing the driver. copyScript and terminalScript produce whole
 * bash scripts. bashCommand and brewCommand produce one shell command line each, and
 * withAdministratorPrivileges wraps a command line in AppleScript. Paths pass through a
 * ScriptQuoting function for each layer they cross.
 */
#include "Audio/DriverScripts.h"

#include "Platform/ScriptQuoting.h"

namespace DriverScripts {

const std::string pluginFolder = "/Library/Audio/Plug-Ins/HAL/";

std::string copyScript(const std::string& source, const std::string& target)
{
    const std::string t = ScriptQuoting::bashDoubleQuoted(target);
    // `set -e` stops at the first failing step. rm -rf clears the old copy before ditto copies.
    // The quarantine removal and the service restart end in `|| true`, so they cannot fail the
    // script; killall is tried only if kickstart fails.
    return "#!/bin/bash\nset -e\nDST=\"/Library/Audio/Plug-Ins/HAL\"\nmkdir -p \"$DST\"\nrm -rf \"" + t
        + "\"\n/usr/bin/ditto \"" + ScriptQuoting::bashDoubleQuoted(source) + "\" \"" + t
        + "\"\n/usr/bin/xattr -dr com.apple.quarantine \"" + t
        + "\" 2>/dev/null || true\n/bin/launchctl kickstart -k system/com.apple.audio.coreaudiod 2>/dev/null "
          "|| /usr/bin/killall -9 coreaudiod 2>/dev/null || true\nexit 0";
}

std::string bashCommand(const std::string& scriptPath)
{
    return "/bin/bash " + ScriptQuoting::shellWord(scriptPath);
}

std::string brewCommand(const std::string& brewPath)
{
    return ScriptQuoting::shellWord(brewPath) + " install --cask blackhole-2ch";
}

// The command is escaped as an AppleScript string literal, because AppleScript reads it before the
// shell does.
std::string withAdministratorPrivileges(const std::string& shellCommand)
{
    return "do shell script \"" + ScriptQuoting::appleScriptString(shellCommand)
        + "\" with administrator privileges";
}

std::string terminalScript(const std::string& driverName, const std::string& source)
{
    const std::string name = ScriptQuoting::bashDoubleQuoted(driverName);
    // Each step runs through sudo, the target is the plugin folder plus `driverName`, and the
    // final read waits for a key so the window stays open.
    return "#!/bin/bash\nset -e\necho \"→ 安装 BlackHole（需要输入一次管理员密码）\"\nsudo rm -rf "
           "\"/Library/Audio/Plug-Ins/HAL/"
        + name + "\"\nsudo cp -R \"" + ScriptQuoting::bashDoubleQuoted(source)
        + "\" \"/Library/Audio/Plug-Ins/HAL/" + name
        + "\"\nsudo killall coreaudiod || true\necho\necho \"✅ BlackHole 已安装\"\necho \"请回到 "
          "Tavrine，并在提示里点击「立即重启」，或手动重启 Mac 使驱动生效。\"\nread -n 1 -s -r -p "
          "\"按任意键关闭此窗口…\"";
}

}
