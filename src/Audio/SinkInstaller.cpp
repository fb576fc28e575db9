/*
 * Installs the sink driver along three routes. installBundled checks the name, finds the bundled
 * copy and rejects paths containing control characters. It then writes a copy script into a fresh
 * private temporary folder and runs it through osascript with administrator rights. The runner's
 * callback removes the folder, clears output that is not UTF-8 and posts the completion to the
 * main queue. installWithBrew passes a brew command without any script, and installViaTerminal
 * writes a command file to application support, opens it and records the pending install.
 */
#include "Audio/SinkInstaller.h"

#include "Audio/AppPaths.h"
#include "Audio/DriverScripts.h"
#include "Platform/AppResources.h"
#include "Platform/AtomicFile.h"
#include "Platform/ErrorText.h"
#include "Platform/HomebrewCandidates.h"
#include "Platform/MainQueue.h"
#include "Platform/PendingDriverInstall.h"
#include "Platform/PrivilegedRunner.h"
#include "Platform/ScriptQuoting.h"
#include "Platform/Workspace.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace SinkInstaller {

const std::string downloadPage = "https://existential.audio/blackhole/";
const std::string driver2ch = "BlackHole2ch.driver";
const std::string driver16ch = "BlackHole16ch.driver";
const std::string terminalScriptName = "install-blackhole.command";

namespace {

    namespace fs = std::filesystem;

    const std::string noBundledDriver = "App 内没有内置驱动";
    const std::string noHomebrew = "没有找到 Homebrew，请改用下载安装";
    const std::string unknownDriver = "不支持的驱动：";
    const std::string unsafePath = "路径含有控制字符，无法用于安装脚本：";

    // Only the two fixed names pass, so the plug-in target path is always one of two known paths.
    bool isKnownDriver(const std::string& name)
    {
        return name == driver2ch || name == driver16ch;
    }

    // The lead byte gives the sequence length and the first code bits, and each continuation byte
    // must match 10xxxxxx and adds six bits. C3 A9 has length 2 and code (0x03 << 6) | 0x29 =
    // 0xE9, which is valid.
    bool isValidUtf8(const std::string& bytes)
    {
        size_t i = 0;
        while (i < bytes.size()) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            size_t length = 0;
            uint32_t code = 0;
            if (c < 0x80) {
                ++i;
                continue;
            } else if ((c & 0xe0) == 0xc0) {
                length = 2;
                code = c & 0x1f;
            } else if ((c & 0xf0) == 0xe0) {
                length = 3;
                code = c & 0x0f;
            } else if ((c & 0xf8) == 0xf0) {
                length = 4;
                code = c & 0x07;
            } else {
                // Rejects a continuation byte standing as a lead byte, and lead bytes from F8 up.
                return false;
            }
            // A sequence cut off by the end of the string is rejected.
            if (i + length > bytes.size())
                return false;
            for (size_t k = 1; k < length; ++k) {
                const auto next = static_cast<unsigned char>(bytes[i + k]);
                if ((next & 0xc0) != 0x80)
                    return false;
                code = (code << 6) | (next & 0x3f);
            }
            // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
            static constexpr uint32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
            // C0 80 decodes to 0, below the 0x80 minimum for two bytes, so this overlong form
            // fails.
            if (code < smallest[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff)
                return false;
            i += length;
        }
        return true;
    }

    // A private folder of our own in the temporary folder, so no other user can predict or replace
    // the script that runs with administrator rights.
    std::optional<fs::path> makePrivateFolder(std::string& error)
    {
        std::error_code ec;
        fs::path temporary = fs::temp_directory_path(ec);
        // When the system temporary folder cannot be found, /tmp is used instead.
        if (ec)
            temporary = "/tmp";
        std::string pattern = (temporary / "tavrine-install-XXXXXX").string();
        // mkdtemp rewrites the X's in place and creates the folder readable by its owner only; on
        // failure the errno text is returned through error.
        if (!::mkdtemp(pattern.data())) {
            error = ErrorText::cause(errno);
            return std::nullopt;
        }
        return fs::path(pattern);
    }

    void removeFolder(const fs::path& folder)
    {
        std::error_code ignored;
        // Errors during removal are ignored.
        fs::remove_all(folder, ignored);
    }

    // Whoever may read the script may run it; who may read it is the umask's choice for a new
    // script and the earlier script's for one that replaces it.
    std::optional<std::string> writeScript(const fs::path& path, const std::string& text)
    {
        int error = 0;
        if (!AtomicFile::write(path, text, &error))
            return ErrorText::cause(error);
        std::error_code ec;
        // Shifting the read bits right by 2 turns them into execute bits: a file at 0644 has read
        // bits 0444, adds 0111 and ends at 0755.
        const auto readable = fs::status(path, ec).permissions()
            & (fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        if (!ec)
            fs::permissions(path, fs::perms(unsigned(readable) >> 2), fs::perm_options::add, ec);
        // Either a failed status lookup or a failed permission change is reported as its errno
        // text.
        if (ec)
            return ErrorText::cause(ec.value());
        return std::nullopt;
    }

    // Hands the shell command to the privileged runner. `scratch` (may be empty) is removed once the
    // run ended or could not start.
    void runPrivileged(const std::string& shellCommand, const fs::path& scratch, Completion completion)
    {
        auto failure = privilegedRunner().run("/usr/bin/osascript",
            { "-e", DriverScripts::withAdministratorPrivileges(shellCommand) },
            [scratch, completion](int status, std::string output) {
                // Output that is not UTF-8 is cleared, as Completion promises.
                if (!isValidUtf8(output))
                    output.clear();
                if (!scratch.empty())
                    removeFolder(scratch);
                // ok is true only for exit status 0; the result reaches the caller through the
                // main queue.
                MainQueue::post(
                    [completion, ok = status == 0, output = std::move(output)] { completion(ok, output); });
            });
        // When the launch fails, the folder is removed here and the completion runs at once with
        // the runner's message.
        if (failure) {
            if (!scratch.empty())
                removeFolder(scratch);
            completion(false, *failure);
        }
    }

}

std::optional<fs::path> bundledDriverURL(const std::string& name)
{
    const auto resources = AppResources::folder();
    // An empty name would resolve to the resources folder itself, so it is refused.
    if (!resources || name.empty())
        return std::nullopt;
    fs::path item = *resources / name;
    std::error_code ec;
    // An error while checking counts as absent.
    if (!fs::exists(item, ec))
        return std::nullopt;
    return fs::absolute(item, ec);
}

bool canInstallBundled()
{
    return bundledDriverURL(driver2ch).has_value();
}

bool canInstall16ch()
{
    return bundledDriverURL(driver16ch).has_value();
}

std::optional<std::string> brewPath()
{
    // Candidates are tried in list order, and the first match wins.
    for (const fs::path& candidate : HomebrewCandidates::list()) {
        std::error_code ec;
        // The file must be a regular file that this process can execute.
        if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return std::nullopt;
}

void installBundled(const std::string& driverName, Completion completion)
{
    if (!isKnownDriver(driverName))
        return completion(false, unknownDriver + driverName);
    const auto source = bundledDriverURL(driverName);
    if (!source)
        return completion(false, noBundledDriver);
    // Checked before the path is embedded in the script text.
    if (ScriptQuoting::hasControlCharacter(source->string()))
        return completion(false, unsafePath + source->string());

    std::string error;
    const auto folder = makePrivateFolder(error);
    if (!folder)
        return completion(false, error);
    const fs::path script = *folder / "tavrine-install-driver.sh";
    // The temporary folder's path comes from the environment, so it is checked as well.
    if (ScriptQuoting::hasControlCharacter(script.string())) {
        removeFolder(*folder);
        return completion(false, unsafePath + script.string());
    }
    // The target is the plug-in folder plus a name that already passed isKnownDriver.
    const std::string text
        = DriverScripts::copyScript(source->string(), DriverScripts::pluginFolder + driverName);
    // Each failure after the folder exists removes it before reporting.
    if (auto failure = writeScript(script, text)) {
        removeFolder(*folder);
        return completion(false, *failure);
    }
    // From here on, runPrivileged owns the folder and removes it once the run ends.
    runPrivileged(DriverScripts::bashCommand(script.string()), *folder, std::move(completion));
}

void installWithBrew(Completion completion)
{
    const auto brew = brewPath();
    if (!brew)
        return completion(false, noHomebrew);
    if (ScriptQuoting::hasControlCharacter(*brew))
        return completion(false, unsafePath + *brew);
    // An empty path means there is no scratch folder to remove.
    runPrivileged(DriverScripts::brewCommand(*brew), {}, std::move(completion));
}

void installViaTerminal(const std::string& driverName, std::function<void(bool opened)> completion)
{
    // Captures by reference, which is only valid because every report call happens before this
    // function returns.
    const auto report = [&](bool opened) {
        if (completion)
            completion(opened);
    };
    const auto source = bundledDriverURL(driverName);
    // Each failure on this route reports only false, with no reason.
    if (!isKnownDriver(driverName) || !source || ScriptQuoting::hasControlCharacter(source->string()))
        return report(false);
    // Written under a fixed name and replaced on each call; a replaced script keeps the read
    // permissions of the earlier one.
    const fs::path script = AppPaths::ensureAppSupport() / terminalScriptName;
    if (writeScript(script, DriverScripts::terminalScript(driverName, source->string())))
        return report(false);
    if (!workspace().openFile(script))
        return report(false);
    // Recorded only after the workspace accepted the file.
    PendingDriverInstall::record(driverName);
    report(true);
}

}
