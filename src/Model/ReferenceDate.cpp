#include "Model/ReferenceDate.h"

#include <algorithm>
#include <cmath>

std::chrono::system_clock::time_point ReferenceClock::to_sys(time_point time)
{
    using Sys = std::chrono::system_clock;
    using Tick = Sys::duration;
    const double seconds = time.time_since_epoch().count();
    if (std::isnan(seconds))
        return Sys::time_point { epoch };
    // Half the tick range on each side keeps the conversion and the addition clear of overflow.
    const double limit = std::chrono::duration<double>(Tick::max()).count() / 2;
    const auto offset
        = std::chrono::round<Tick>(std::chrono::duration<double>(std::clamp(seconds, -limit, limit)));
    return Sys::time_point { epoch } + offset;
}
