// The range of source gains and the device volume: 0…1, the sliders' range. A value from a file, a
// scene or the interface is brought into it before it is kept, so that what a slider shows is what
// the mixer plays.
#pragma once

namespace UnitGain {

// The value clamped to 0...1; a value that is not a number is silence.
double clamped(double value);

}
