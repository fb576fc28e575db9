/*
 * Writes test tones to the temporary folder and runs them through afplay, keeping only the
 * player's pid to stop it later.
 */
#include "Diagnostics/TonePlayer.h"

#include <cstdlib>

#include "Audio/ToneWriter.h"
#include "Platform/ProcessLauncher.h"

std::filesystem::path TonePlayer::temporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return folder && *folder ? std::filesystem::path(folder) : std::filesystem::path("/tmp");
}

std::filesystem::path TonePlayer::writeTone(const std::string& fileName, double seconds, double frequency)
{
    const std::filesystem::path path = temporaryFolder() / fileName;
    ToneWriter::writeTone(path, seconds, 48000, frequency);
    return path;
}

TonePlayer TonePlayer::play(const std::string& volume, const std::filesystem::path& file, std::string* error)
{
    const LaunchResult result = processLauncher().launch("/usr/bin/afplay", { "-v", volume, file.string() });
    if (error)
        *error = result.error;
    // Any pid not above 0 becomes 0, the failed player.
    return TonePlayer(result.pid > 0 ? result.pid : 0);
}

void TonePlayer::terminateIfRunning() const
{
    // Terminates only a pid the launcher still reports as running.
    if (pid_ > 0 && processLauncher().isRunning(pid_))
        processLauncher().terminate(pid_);
}
