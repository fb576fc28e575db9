// Process entry: a diagnostics switch selects its mode, which ends the process; otherwise the
// application starts.
#include <cstdio>
#include <string>
#include <vector>

#include "App/CommandLine.h"
#include "App/TavrineApp.h"
#include "Audio/Log.h"
#include "Diagnostics/DebugAgg.h"
#include "Diagnostics/DebugGain.h"
#include "Diagnostics/DebugList.h"
#include "Diagnostics/DebugMix.h"
#include "Diagnostics/DebugMonster.h"
#include "Diagnostics/DebugPair.h"
#include "Diagnostics/DebugReconnect.h"
#include "Diagnostics/SelfTest.h"
#include "Platform/Sim/SimulatedMachine.h"

int main(int argc, char** argv)
{
    // The hardware comes first: every mode reads it.
    try {
        // A bad simulation profile ends the process with 1 before any mode runs.
        SimulatedMachine::installFromEnvironment(
            SimClockMode::realTime, [](const std::string& line) { Log::write(line); });
    } catch (const SimProfileError& e) {
        std::fprintf(stderr, "tavrine: %s\n", e.what());
        return 1;
    }

    // The whole argv, program name included, is parsed into one mode and its arguments.
    const CommandLine command = CommandLine::parse(std::vector<std::string>(argv, argv + argc));
    using Mode = CommandLine::Mode;
    // No case has a break, so each diagnostic call must not return; only the application mode
    // gives back an exit code.
    switch (command.mode) {
    case Mode::selfTest:
        SelfTest::runAndExit();
    // Monitor test and reconnect take a device UID as well as a log path; most other diagnostics
    // take only the log path.
    case Mode::monitorTest:
        SelfTest::runMonitorTest(command.deviceUID, command.logPath);
    case Mode::monitorReconnect:
        DebugReconnect::run(command.deviceUID, command.logPath);
    case Mode::globalTest:
        SelfTest::runGlobalTest(command.logPath);
    case Mode::aggregateTest:
        DebugAgg::run(command.logPath);
    case Mode::gainTest:
        DebugGain::run(command.logPath);
    case Mode::monsterTest:
        DebugMonster::run(command.logPath);
    case Mode::mixTest:
        DebugMix::run(command.logPath);
    case Mode::pairTest:
        DebugPair::run(command.logPath);
    case Mode::setVolume:
        DebugList::setVolumeAndExit(command.deviceUID, command.volume, command.scopeName);
    case Mode::volumes:
        DebugList::volumesAndExit();
    case Mode::devices:
        DebugList::listDevicesAndExit();
    case Mode::listApps:
        DebugList::runAndExit();
    case Mode::application:
        // The unparsed argc and argv are passed on for QApplication.
        return TavrineApp::main(argc, argv);
    // Modes the parser knows but this build cannot run end with 1 and their switch name on stderr.
    default:
        std::fprintf(stderr, "tavrine: %s is not available in this build yet\n",
            CommandLine::switchName(command.mode).c_str());
        return 1;
    }
}
