// "--pairtest": do two process taps on one aggregate arrive as two separate stereo pairs? Plays
// two tones, taps each player, builds one aggregate of both taps, measures each of its four input
// channels and writes a line log with a verdict.
#pragma once

#include <array>
#include <atomic>
#include <string>

#include "Diagnostics/LineLog.h"
#include "Diagnostics/ProbeWait.h"
#include "Platform/HardwareLayer.h"

namespace DebugPair {

// The running maximum of each flat channel's level (2 × buffer + channel), raised by the device
// callback and read by the main thread.
class PairLevels {
public:
    PairLevels();
    void measure(const AudioBufferList* input);
    std::array<float, 4> snapshot() const;

private:
    std::array<std::atomic<float>, 4> peaks_;
};

[[noreturn]] void run(const std::string& logPath);
// The run itself; gives the exit status (2: a precondition is missing).
int probe(LineLog& log, const ProbeWait& wait);

}
