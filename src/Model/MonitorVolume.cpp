/*
 * Clamps a volume to 0...maximum; NaN is tested first, since std::clamp returns it unchanged.
 */
#include "Model/MonitorVolume.h"

#include <algorithm>
#include <cmath>

double MonitorVolume::clamped(double volume)
{
    return std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, maximum);
}
