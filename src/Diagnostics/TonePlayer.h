// A test tone of the diagnostics: written to the user's temporary folder at 48 kHz and played by
// the command-line audio player ("/usr/bin/afplay -v VOLUME FILE") as a process of its own.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

class TonePlayer {
public:
    // $TMPDIR, else /tmp.
    static std::filesystem::path temporaryFolder();
    // Writes the tone under that name in the temporary folder and gives its path; whether the
    // write worked shows later, as a player that never plays.
    static std::filesystem::path writeTone(const std::string& fileName, double seconds, double frequency);
    // Launches the player; a failed launch gives a player with pid 0 and, when asked, the
    // failure's description.
    static TonePlayer play(
        const std::string& volume, const std::filesystem::path& file, std::string* error = nullptr);

    pid_t pid() const { return pid_; }
    void terminateIfRunning() const;

private:
    explicit TonePlayer(pid_t pid)
        : pid_(pid)
    {
    }
    pid_t pid_ = 0;
};
