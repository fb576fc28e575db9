// Runs the built tavrine executable with arguments and a simulated machine, and collects what it
// printed to standard output and its exit status.
#pragma once

#include "support/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

struct TavrineRun {
    std::string out;
    int status = -1;
};

inline std::string shellQuoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The machine keeps its drivers in `stateHome` (XDG_STATE_HOME); without one, each run's machine
// starts from a state folder of its own, so that runs never share installed drivers.
inline TavrineRun runTavrine(const std::vector<std::string>& args, const std::string& sim = "default",
    const std::optional<std::filesystem::path>& stateHome = std::nullopt)
{
    std::optional<TempFolder> ownState;
    if (!stateHome)
        ownState.emplace("state");
    std::string command = "TAVRINE_SIM=" + shellQuoted(sim)
        + " XDG_STATE_HOME=" + shellQuoted((stateHome ? *stateHome : ownState->path()).string()) + " "
        + shellQuoted(TAVRINE_BINARY_DIR "/src/tavrine");
    for (const auto& a : args)
        command += " " + shellQuoted(a);
    command += " 2>/dev/null";
    TavrineRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        result.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return result;
}
