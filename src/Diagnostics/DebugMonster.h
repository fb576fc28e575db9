// "--monstertest": does a callback registered straight on the output device "Monster Channel"
// render sound? Lists the devices whose names mention "monster", plays a 440 Hz sine into that
// device's output for three seconds (when "Monster Mic" is present too) and writes a line log.
#pragma once

#include <cstdint>
#include <string>

#include "Diagnostics/LineLog.h"
#include "Diagnostics/ProbeWait.h"
#include "Platform/HardwareLayer.h"

namespace DebugMonster {

// The render: a 440 Hz sine at half scale on every channel, assuming 48000 frames per second
// whatever the device's rate; the phase carries on across buffers and cycles.
class SineRender {
public:
    void render(AudioBufferList* output);
    float phase() const { return phase_; }

private:
    float phase_ = 0;
};

[[noreturn]] void run(const std::string& logPath);
// The run itself; gives the exit status (2: a device is missing).
int probe(LineLog& log, const ProbeWait& wait);

}
