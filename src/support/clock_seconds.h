#pragma once

#include "platform/clock.h"

namespace vx {

// Seconds since midnight, with hundredths.
double clock_seconds(Clock& clock);

}  // namespace vx
