// Shared by the tests that run the self-test's experiments and probes as child processes: a
// machine where only the test tone plays, the log they wrote, and the numbers in its lines.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TavrineProcess.h"

// Speakers, a microphone and "BlackHole 2ch", and no application that plays: every level a test
// reads comes from the tone the diagnostics play themselves.
inline std::string quietProfile()
{
    const auto path = std::filesystem::temp_directory_path() / "quiet.json";
    std::ofstream(path) << R"({
  "name": "quiet",
  "devices": [
    {"uid": "BuiltInSpeakerDevice", "name": "Built-in Speakers", "output": 2,
     "controls": [{"scope": "output", "element": 0, "volume": 0.5, "mute": false}]},
    {"uid": "BuiltInMicrophoneDevice", "name": "Built-in Microphone", "input": 1},
    {"uid": "BlackHole2ch_UID", "name": "BlackHole 2ch", "transport": "virt", "input": 2, "output": 2,
     "controls": [{"scope": "output", "element": 0, "volume": 1.0}]}
  ],
  "defaultOutput": "BuiltInSpeakerDevice",
  "processes": [
    {"pid": 501, "name": "Notepad", "bundleID": "org.example.Notepad",
     "bundlePath": "/Applications/Notepad.app", "playing": false}
  ]
})";
    return path.string();
}

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The number that follows `name` in the line, e.g. number("t=0.25 L=0.3950", "L=") is 0.395.
inline double number(const std::string& line, const std::string& name)
{
    const size_t at = line.find(name);
    if (at == std::string::npos)
        return -100;
    return std::strtod(line.c_str() + at + name.size(), nullptr);
}
