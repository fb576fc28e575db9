/*
 * Keeps a gain in 0...1: NaN gives 0, 1.5 gives 1.
 */
#include "Model/UnitGain.h"

#include <algorithm>
#include <cmath>

double UnitGain::clamped(double value)
{
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}
