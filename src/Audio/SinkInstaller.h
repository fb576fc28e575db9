// Installs the loopback sink driver the mixer engine needs: a copy from the application's resources
// or the 2-channel edition through Homebrew, both with administrator rights through the privileged
// runner, or a script the user runs in Terminal. Static operations without state, called on the main
// thread.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace SinkInstaller {

// ok: the installation tool ended with status 0; output: what it printed on standard output and
// standard error together (empty when it was not UTF-8), or why nothing was started.
using Completion = std::function<void(bool ok, std::string output)>;

// The driver publisher's download page.
extern const std::string downloadPage;

// The two drivers the program installs, as named in the resources and the HAL plug-in folder.
extern const std::string driver2ch; // "BlackHole2ch.driver"
extern const std::string driver16ch; // "BlackHole16ch.driver"

// The script of the Terminal installation, in the application-support folder.
extern const std::string terminalScriptName; // "install-blackhole.command"

// The application's resources folder plus the name, when a file or folder of that name is there.
std::optional<std::filesystem::path> bundledDriverURL(const std::string& name);
// Both look at the resources again on every call.
bool canInstallBundled(); // "BlackHole2ch.driver" in the resources
bool canInstall16ch(); // "BlackHole16ch.driver" in the resources

// The first Homebrew candidate that is an executable file.
std::optional<std::string> brewPath();

// Copies the driver from the resources into the HAL plug-in folder with administrator rights. The
// completion of a finished run arrives through MainQueue::post; when nothing could be started (an
// unknown driver name, no copy in the resources, a path that cannot be quoted safely, the script
// not written, the launch failed) it is called at once on the caller's thread.
void installBundled(const std::string& driverName, Completion completion);

// Installs the 2-channel edition through Homebrew with administrator rights; completions as above.
void installWithBrew(Completion completion);

// Writes "install-blackhole.command" into the application-support folder and opens it (Terminal
// runs it; the user types the password there). The completion, when given, is called at once on
// the caller's thread: true when the script was written and handed to the workspace.
void installViaTerminal(const std::string& driverName, std::function<void(bool opened)> completion = {});

}
