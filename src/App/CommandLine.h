// Which run the process makes: the application, or one diagnostics mode chosen by a switch, with
// the arguments that directly follow the switch's first occurrence.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
    enum class Mode {
        application,
        selfTest,
        monitorTest,
        monitorReconnect,
        globalTest,
        aggregateTest,
        gainTest,
        monsterTest,
        mixTest,
        pairTest,
        setVolume,
        volumes,
        devices,
        listApps,
    };

    Mode mode = Mode::application;
    std::string deviceUID;
    std::string logPath;
    float volume = 1.0f;
    std::string scopeName;

    // args[0] is the executable path. The first switch in the fixed order that is present
    // anywhere wins; a missing argument takes the mode's default.
    static CommandLine parse(const std::vector<std::string>& args);
    // The switch that selects a mode ("" for the application).
    static std::string switchName(Mode mode);
    // The volume text as a 32-bit decimal number; text that does not parse as a whole gives 1.
    static float parseVolume(const std::string& text);
};
