/*
 * Recognises an administrator-privileges osascript call by unwrapping its shell command. If the
 * command runs a bash script, it reads that script and looks for its ditto line; if it ends in the
 * cask install, it checks the brew path before it. Under the mutex, a scripted launch failure or
 * scripted answer can then replace that outcome, and every request is recorded. A detached thread
 * sleeps for the delay, installs any recognised driver on the current simulated machine and then
 * calls onTermination.
 */
#include "Platform/Sim/SimulatedPrivilegedRunner.h"

#include "Platform/ScriptQuoting.h"
#include "Platform/Sim/SimulatedMachine.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

// The -e argument must be exactly this prefix, an AppleScript string and this suffix; any other
// text makes shellCommand give nothing.
constexpr std::string_view appleScriptPrefix = "do shell script \"";
constexpr std::string_view appleScriptSuffix = "\" with administrator privileges";
constexpr std::string_view shellRunner = "/bin/bash ";
constexpr std::string_view pluginFolder = "/Library/Audio/Plug-Ins/HAL/";
constexpr std::string_view brewInstall = " install --cask blackhole-2ch";

// The shell command inside `osascript -e 'do shell script "…" with administrator privileges'`.
std::optional<std::string> shellCommand(
    const std::string& executable, const std::vector<std::string>& arguments)
{
    // Only osascript with exactly two arguments, "-e" and the script, is recognised.
    if (executable != "/usr/bin/osascript" || arguments.size() != 2 || arguments[0] != "-e")
        return std::nullopt;
    std::string_view text = arguments[1];
    // The size check stops a short text that both starts with the prefix and ends with the suffix,
    // sharing characters, from having overlapping parts removed.
    if (!text.starts_with(appleScriptPrefix) || !text.ends_with(appleScriptSuffix)
        || text.size() < appleScriptPrefix.size() + appleScriptSuffix.size())
        return std::nullopt;
    text.remove_prefix(appleScriptPrefix.size());
    text.remove_suffix(appleScriptSuffix.size());
    return ScriptQuoting::unquoteAppleScriptString(text);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The contents of every double-quoted bash string on the line, in order.
std::vector<std::string> doubleQuotedWords(std::string_view line)
{
    std::vector<std::string> words;
    size_t i = 0;
    // Each backslash skips the next character, so an escaped quote does not end the word. An
    // unterminated quote stops the scan and drops that last word.
    while ((i = line.find('"', i)) != std::string_view::npos) {
        size_t end = i + 1;
        while (end < line.size() && line[end] != '"')
            end += line[end] == '\\' ? 2 : 1;
        if (end >= line.size())
            break;
        words.push_back(ScriptQuoting::unquoteBashDoubleQuoted(line.substr(i + 1, end - i - 1)));
        i = end + 1;
    }
    return words;
}

std::string executionError(const std::string& message, int code)
{
    return "execution error: " + message + " (" + std::to_string(code) + ")\n";
}

// What the copy script would do: its ditto line copies the driver into the plug-in folder.
SimulatedPrivilegedRunner::Answer copyScript(const std::string& script, std::string& driver)
{
    std::istringstream lines(script);
    // Only the first ditto line counts. If it lacks exactly two quoted words, or its target is
    // outside the plug-in folder, the search ends with the generic failure.
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("/usr/bin/ditto "))
            continue;
        const auto words = doubleQuotedWords(line);
        if (words.size() != 2 || !words[1].starts_with(pluginFolder))
            break;
        std::error_code error;
        // The error_code form makes a filesystem error read as a missing source rather than throw.
        if (!std::filesystem::exists(words[0], error))
            return { 1, executionError("ditto: " + words[0] + ": No such file or directory", 1) };
        // The driver name is the target minus the folder, e.g.
        // "/Library/Audio/Plug-Ins/HAL/X.driver" gives "X.driver".
        driver = words[1].substr(pluginFolder.size());
        return { 0, "" };
    }
    return { 1, executionError("the simulated machine does not run this script", 1) };
}

SimulatedPrivilegedRunner::Answer brewCommand(const std::string& brew, std::string& driver)
{
    // A missing or non-executable brew fails with status 1, with the shell's code 127 inside the
    // message text.
    if (::access(brew.c_str(), X_OK) != 0)
        return { 1, executionError("sh: " + brew + ": No such file or directory", 127) };
    driver = "BlackHole2ch.driver";
    return { 0,
        "==> Installing Cask blackhole-2ch\n==> Running installer for blackhole-2ch\n"
        "installer: The install was successful.\nblackhole-2ch was successfully installed!\n" };
}

}

SimulatedPrivilegedRunner::SimulatedPrivilegedRunner(std::chrono::milliseconds delay)
    : delay_(delay)
{
}

std::optional<std::string> SimulatedPrivilegedRunner::run(
    const std::string& executable, const std::vector<std::string>& arguments, Termination onTermination)
{
    Request request { executable, arguments, {}, {}, {} };
    // The answer used when nothing below recognises the command; the driver stays empty, so
    // nothing gets installed.
    Answer answer { 1, executionError("the simulated machine does not run this command", 1) };
    if (const auto command = shellCommand(executable, arguments)) {
        // The rest after "/bin/bash " must unquote as one shell word, or the default answer stays.
        if (command->starts_with(shellRunner)) {
            if (auto path
                = ScriptQuoting::unquoteShellWord(std::string_view(*command).substr(shellRunner.size()))) {
                request.scriptPath = *path;
                request.scriptText = readFile(*path);
                answer = copyScript(request.scriptText, request.driver);
            }
        } else if (command->ends_with(brewInstall)) {
            // The brew path is the command minus the install suffix, unquoted as one word.
            const auto brew = ScriptQuoting::unquoteShellWord(
                std::string_view(*command).substr(0, command->size() - brewInstall.size()));
            if (brew)
                answer = brewCommand(*brew, request.driver);
        }
    }

    std::chrono::milliseconds delay;
    {
        std::lock_guard lock(mutex_);
        // Scripted failures come before scripted answers, each used once in order. A failed launch
        // is still recorded but installs nothing and never calls onTermination.
        if (!launchFailures_.empty()) {
            std::string failure = std::move(launchFailures_.front());
            launchFailures_.pop_front();
            requests_.push_back(request);
            return failure;
        }
        if (!answers_.empty()) {
            answer = std::move(answers_.front());
            answers_.pop_front();
            // A scripted answer replaces the recognised one and clears the driver, so the recorded
            // request shows no driver and nothing is installed.
            request.driver.clear();
        }
        requests_.push_back(request);
        // The delay is copied under the lock so a concurrent setDelay is read safely.
        delay = delay_;
    }

    // The thread owns copies of everything it needs and is detached, so run returns at once and
    // onTermination is called on this thread, not the caller's.
    std::thread([delay, answer = std::move(answer), driver = request.driver,
                    onTermination = std::move(onTermination)]() mutable {
        std::this_thread::sleep_for(delay);
        // The device is there before the tool reports, so a refresh after the report sees it.
        if (!driver.empty())
            if (auto machine = std::dynamic_pointer_cast<SimulatedMachine>(currentHardware()))
                machine->installDriver(driver);
        onTermination(answer.status, std::move(answer.output));
    }).detach();
    return std::nullopt;
}

// Queued; each later run takes the front one.
void SimulatedPrivilegedRunner::scriptAnswer(Answer answer)
{
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
}

void SimulatedPrivilegedRunner::scriptLaunchFailure(std::string description)
{
    std::lock_guard lock(mutex_);
    launchFailures_.push_back(std::move(description));
}

void SimulatedPrivilegedRunner::setDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(mutex_);
    delay_ = delay;
}

// A copy, so callers may read it while runs keep appending.
std::vector<SimulatedPrivilegedRunner::Request> SimulatedPrivilegedRunner::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}
