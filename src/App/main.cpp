// Process entry: a diagnostics switch selects its mode, which ends the process; otherwise the
// application starts.
#include <cstdio>
#include <string>
#include <vector>

#include "App/CommandLine.h"
#include "App/DebugList.h"

void installSimulatedMachineFromEnvironment() { }
int main(int argc, char** argv)
{
    installSimulatedMachineFromEnvironment();

    const CommandLine command = CommandLine::parse(std::vector<std::string>(argv, argv + argc));
    using Mode = CommandLine::Mode;
    switch (command.mode) {
    case Mode::setVolume:
        DebugList::setVolumeAndExit(command.deviceUID, command.volume, command.scopeName);
    case Mode::volumes:
        DebugList::volumesAndExit();
    case Mode::devices:
        DebugList::listDevicesAndExit();
    case Mode::listApps:
        DebugList::runAndExit();
    case Mode::application:
        std::fprintf(stderr, "tavrine: the application window is not built yet\n");
        return 1;
    default:
        std::fprintf(stderr, "tavrine: %s is not available in this build yet\n",
            CommandLine::switchName(command.mode).c_str());
        return 1;
    }
}
