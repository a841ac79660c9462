// The PC's clocks at start-up, from the local time of day.
#pragma once
#include <stdint.h>

namespace hosts {

struct TimeOfDay {
    uint8_t second;      // past the minute, for the real-time clock
    uint32_t bootTicks;  // the BIOS tick count, as after a boot at midnight
};

TimeOfDay timeOfDayNow();

}  // namespace hosts
