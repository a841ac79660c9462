/*
 * Takes both start-up values from a single reading of the local clock, so they describe the same
 * moment.
 */
#include "hosts/timeofday.h"

#include <time.h>

#include "pc/machine.h"

namespace hosts {

TimeOfDay timeOfDayNow() {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    int seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    // A leap second, 60, becomes 0.
    return {static_cast<uint8_t>(local.tm_sec % 60),
            static_cast<uint32_t>(seconds * uint64_t{pc::TimerHertz} / 65536)};
}

}  // namespace hosts
