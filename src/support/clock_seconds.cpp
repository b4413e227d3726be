#include "support/clock_seconds.h"

namespace vx {

double clock_seconds(Clock& clock) {
    TimeOfDay t = clock.time_of_day();
    return t.hours * 3600.0 + t.minutes * 60.0 + t.seconds + t.hundredths / 100.0;
}

}  // namespace vx
