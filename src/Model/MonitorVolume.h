// The range of volumes the monitors play at. A volume from a file, a scene or the interface is
// brought into it before a monitor gets it, so that an edited file cannot blast headphones.
#pragma once

namespace MonitorVolume {

// The mixer's monitors never play above this while running.
constexpr double maximum = 2.0;

// The volume clamped to 0...maximum; a value that is not a number is 0.
double clamped(double volume);

}
