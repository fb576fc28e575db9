// Dates as the stored files hold them: seconds (fractions allowed) since 2001-01-01 00:00:00 UTC.
// The count itself is the stored number, so a date survives writing and reading exactly.
#pragma once

#include <chrono>

struct ReferenceClock {
    using rep = double;
    using period = std::ratio<1>;
    using duration = std::chrono::duration<rep, period>;
    using time_point = std::chrono::time_point<ReferenceClock>;
    static constexpr bool is_steady = false;

    static time_point now() { return from_sys(std::chrono::system_clock::now()); }

    // 2001-01-01 00:00:00 UTC on the system clock.
    static constexpr std::chrono::sys_seconds epoch { std::chrono::seconds { 978307200 } };

    static time_point from_sys(std::chrono::system_clock::time_point time)
    {
        return time_point { duration { std::chrono::duration<double>(time - epoch).count() } };
    }
    // Saturates at what the system clock can hold.
    static std::chrono::system_clock::time_point to_sys(time_point time);
};

using Date = ReferenceClock::time_point;
